// sarvik-view: a small window host, to see a listing as a file manager shows it. A list view with
// the host's columns (name, size, date, attributes) is filled through the DLL's entry points, and
// the message area below it shows what the plugin prints. Enter or a double click opens an entry
// through the host object: the command is shown there, not run. Escape reaches the search.
//
//   sarvik-view [--dll PATH] [--done FILE] ARGUMENT
//
// ARGUMENT is what the user gives the plugin: a directory in double quotes, then search words.
// With --done, FILE is written once the listing has ended (for a script that takes a picture).
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <string>

#include "standin/host_standin.h"

namespace {

// Posted once the window is shown, so the listing runs from the message loop after the first
// paint, not during creation.
constexpr UINT kStartListing = WM_APP;

// State shared by wWinMain, the window procedure and the host's onCall lambda, which has no
// captures. It is kept global so that all three can reach it. `search` stays open from ListSearch
// until the message loop ends.
struct View {
  TestHost* host = nullptr;
  HANDLE search = nullptr;
  std::wstring argument;
  std::wstring done;
  HWND list = nullptr;
  HWND messages = nullptr;
};
View g_view;

// Appends at the end by moving the selection there and replacing it. "\r\n" goes only between
// lines, so the first line has no blank line above it.
void AddMessage(const std::wstring& text) {
  int end = GetWindowTextLengthW(g_view.messages);
  SendMessageW(g_view.messages, EM_SETSEL, end, end);
  std::wstring line = (end > 0 ? L"\r\n" : L"") + text;
  SendMessageW(g_view.messages, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
}

std::wstring SizeText(const FindRecord& record) {
  unsigned long long size =
      (static_cast<unsigned long long>(record.sizeHigh) << 32) | record.sizeLow;
  // The cell is blank only when the attributes are exactly FILE_ATTRIBUTE_NORMAL and the size is
  // 0. Any other attributes with size 0 show "0".
  return record.attributes == FILE_ATTRIBUTE_NORMAL && size == 0 ? L"" : std::to_wstring(size);
}

std::wstring TimeText(const FindRecord& record) {
  FILETIME utc = {record.writeTimeLow, record.writeTimeHigh}, local;
  SYSTEMTIME time;
  // Shown in local time. A zero time, or one that either conversion rejects, leaves the cell
  // empty.
  if ((utc.dwLowDateTime | utc.dwHighDateTime) == 0 || !FileTimeToLocalFileTime(&utc, &local) ||
      !FileTimeToSystemTime(&local, &time))
    return L"";
  wchar_t text[32];
  swprintf(text, 32, L"%04u/%02u/%02u %02u:%02u", time.wYear, time.wMonth, time.wDay, time.wHour,
           time.wMinute);
  return text;
}

std::wstring AttributeText(uint32_t attributes) {
  std::wstring text;
  const struct {
    uint32_t flag;
    wchar_t letter;
  } letters[] = {{FILE_ATTRIBUTE_READONLY, L'R'},
                 {FILE_ATTRIBUTE_HIDDEN, L'H'},
                 {FILE_ATTRIBUTE_SYSTEM, L'S'},
                 {FILE_ATTRIBUTE_DIRECTORY, L'D'},
                 {FILE_ATTRIBUTE_ARCHIVE, L'A'}};
  // Letters always come in the order R, H, S, D, A, one for each flag set: read-only and archive
  // give "RA".
  for (const auto& l : letters)
    if ((attributes & l.flag) != 0) text += l.letter;
  return text;
}

void AddRow(const FindRecord& record) {
  std::wstring cells[] = {record.name, SizeText(record), TimeText(record),
                          AttributeText(record.attributes)};
  LVITEMW item = {};
  item.mask = LVIF_TEXT;
  // Each row is appended after the last one. Columns 1 to 3 are then set on the row index the
  // insert returns, which is -1 if the insert fails.
  item.iItem = ListView_GetItemCount(g_view.list);
  item.pszText = &cells[0][0];
  int row = ListView_InsertItem(g_view.list, &item);
  for (int column = 1; column < 4; ++column)
    ListView_SetItemText(g_view.list, row, column, &cells[column][0]);
}

// Lists the search as the host does: ApiFindFirst, then ApiFindNext until -1. The plugin's waits
// keep this window answering meanwhile.
void ListSearch(HWND window) {
  BYTE hostRecord[kHostRecordSize] = {};
  OpenResultRecord result = {};
  // The handle is kept in g_view.search for OpenSelected, and it is closed only after the message
  // loop in wWinMain.
  g_view.search = g_view.host->api().open(g_view.argument.c_str(), hostRecord, &result);
  int entries = 0;
  if (g_view.search != nullptr) {
    // The window title becomes "title - directory", taken from the open result.
    SetWindowTextW(window, (std::wstring(result.title) + L" - " + result.directory).c_str());
    FindRecord record;
    // Rows are added while each call returns 1. Any other value ends the listing.
    for (int r = g_view.host->api().findFirst(g_view.search, nullptr, &record); r == 1;
         r = g_view.host->api().findNext(g_view.search, &record)) {
      AddRow(record);
      ++entries;
    }
  }
  // The first row is selected and focused so that Enter opens it at once.
  if (entries > 0) ListView_SetItemState(g_view.list, 0, LVIS_SELECTED | LVIS_FOCUSED, 0xF);
  SetFocus(g_view.list);
  // The count goes to the output, so a script can read how many rows were listed.
  WriteOut(L"listed " + std::to_wstring(entries) + L"\n");
  // The file is created empty, or emptied if it exists, only after the rows and the focus are in
  // place. Only its existence is the signal, and a failed create is ignored.
  if (!g_view.done.empty()) {
    HANDLE file =
        CreateFileW(g_view.done.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
}

void OpenSelected() {
  // With no selection or no open search, nothing happens.
  int row = ListView_GetNextItem(g_view.list, -1, LVNI_SELECTED);
  if (row < 0 || g_view.search == nullptr) return;
  wchar_t name[kPathCapacity] = {};
  ListView_GetItemText(g_view.list, row, 0, name, kPathCapacity);
  // The text of column 0 goes to execute, never execute2, with a leading slash, and the result is
  // ignored. Anything the plugin prints or runs reaches the message area through the onCall hook.
  g_view.host->api().execute(g_view.search, (L"/" + std::wstring(name)).c_str());
}

void Layout(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  // The message area takes a quarter of the client height and the list takes the rest: a client
  // 600 high gives 150 and 450.
  int messagesHeight = (client.bottom - client.top) / 4;
  int listHeight = client.bottom - messagesHeight;
  MoveWindow(g_view.list, 0, 0, client.right, listHeight, TRUE);
  MoveWindow(g_view.messages, 0, listHeight, client.right, messagesHeight, TRUE);
}

// Runs during WM_CREATE, so both child windows exist before the first WM_SIZE calls Layout.
void MakeChildren(HWND window) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  g_view.list = CreateWindowExW(
      0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL,
      0, 0, 0, 0, window, nullptr, instance, nullptr);
  ListView_SetExtendedListViewStyle(g_view.list, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  const struct {
    const wchar_t* title;
    int width;
    int format;
  } columns[] = {{L"\u540d\u524d", 420, LVCFMT_LEFT},              // 名前
                 {L"\u30b5\u30a4\u30ba", 90, LVCFMT_RIGHT},        // サイズ
                 {L"\u66f4\u65b0\u65e5\u6642", 150, LVCFMT_LEFT},  // 更新日時
                 {L"\u5c5e\u6027", 60, LVCFMT_LEFT}};              // 属性
  // Column i is inserted at index i, matching the cell indexes AddRow uses.
  for (int i = 0; i < 4; ++i) {
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.pszText = const_cast<wchar_t*>(columns[i].title);
    column.cx = columns[i].width;
    column.fmt = columns[i].format;
    ListView_InsertColumn(g_view.list, i, &column);
  }
  g_view.messages = CreateWindowExW(
      WS_EX_CLIENTEDGE, L"EDIT", L"",
      WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, 0, 0, 0,
      window, nullptr, instance, nullptr);
  // Both children use the same stock GUI font; stock objects need no deleting.
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SendMessageW(g_view.list, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  SendMessageW(g_view.messages, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_CREATE:
      MakeChildren(window);
      return 0;
    case WM_SIZE:
      Layout(window);
      return 0;
    case kStartListing:
      ListSearch(window);
      return 0;
    // Enter arrives as LVN_KEYDOWN with VK_RETURN and a double click as NM_DBLCLK, and both count
    // only when they come from the list.
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(l);
      if (header->hwndFrom == g_view.list &&
          (header->code == NM_DBLCLK ||
           (header->code == LVN_KEYDOWN &&
            reinterpret_cast<const NMLVKEYDOWN*>(l)->wVKey == VK_RETURN)))
        OpenSelected();
      return 0;
    }
    case WM_DESTROY:
      // Posting the quit message makes GetMessageW return 0, which ends the loop in wWinMain.
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, w, l);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, wchar_t*, int show) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::wstring dll = ProgramDirectory() + L"sarvik.dll";
  // Any argument that is not an option with a value becomes ARGUMENT, and the last one wins. A
  // --dll or --done in last place is taken as ARGUMENT.
  for (int i = 1; i < argc; ++i) {
    std::wstring arg = argv[i];
    if (arg == L"--dll" && i + 1 < argc)
      dll = argv[++i];
    else if (arg == L"--done" && i + 1 < argc)
      g_view.done = argv[++i];
    else
      g_view.argument = arg;
  }
  if (g_view.argument.empty()) {
    WriteOut(L"usage: sarvik-view [--dll PATH] [--done FILE] ARGUMENT\n");
    return 2;
  }
  // The list view class is registered here, before MakeChildren creates the list.
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  TestHost host;
  g_view.host = &host;
  // Each MesPrint or Exec call is shown in the message area as it happens, instead of after the
  // listing.
  host.onCall = [](const HostCall& call) {
    if (call.method == L"MesPrint") AddMessage(call.text);
    if (call.method == L"Exec") AddMessage(L"Exec: " + call.text);
  };
  if (!host.Load(dll)) {
    WriteOut(L"cannot load " + dll + L"\n");
    return 1;
  }
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = L"SarvikView";
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(0, L"SarvikView", L"sarvik", WS_OVERLAPPEDWINDOW, 0, 0, 960, 600,
                                nullptr, nullptr, instance, nullptr);
  ShowWindow(window, show);
  UpdateWindow(window);
  // Posted rather than called, so ListSearch runs once the loop below dispatches it.
  PostMessageW(window, kStartListing, 0, 0);
  MSG message;
  // The loop stops on 0 (quit) and also on -1 (an error).
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // The plugin's close runs while `host` is still alive, since `host` lives until wWinMain
  // returns.
  if (g_view.search != nullptr) host.api().close(g_view.search);
  LocalFree(argv);
  return 0;
}
