/*
 * Builds the launch failure line piece by piece into a fixed wide buffer: the API label, the API
 * name, the code in decimal, the message label, the system's text and a closing period.
 */
#include "host/launch_error.h"

#include "common/fixed_text.h"
#include "host/texts.h"

void FormatLaunchError(wchar_t (&out)[kLaunchErrorCapacity], const wchar_t* api, int32_t code,
                       const wchar_t* systemText) {
  FieldWriter writer = StartField(out);
  PutText(writer, kLaunchErrorApiLabel);
  PutText(writer, api);
  PutText(writer, kLaunchErrorCodeLabel);
  PutDecimal(writer, code);
  PutText(writer, kLaunchErrorMessageLabel);
  PutText(writer, systemText);
  PutText(writer, kLaunchErrorEnd);
}
