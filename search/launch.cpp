#include "search/launch.h"

namespace {

// A handle made while starting the search: closed through the platform when it goes out of
// scope, unless it was handed on.
class Owned {
 public:
  explicit Owned(const LaunchPlatform& platform) : platform_(platform) {}
  ~Owned() { Reset(); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;

  void* Get() const { return handle_; }
  // Where a platform call puts a new handle; the old one is closed first.
  void** Put() {
    Reset();
    return &handle_;
  }
  void* Release() {
    void* handle = handle_;
    handle_ = nullptr;
    return handle;
  }
  void Reset() {
    if (handle_ != nullptr) platform_.close(platform_.user, handle_);
    handle_ = nullptr;
  }

 private:
  const LaunchPlatform& platform_;
  void* handle_ = nullptr;
};

enum class Tried : unsigned char { kStarted, kRefusedForNow, kFailed };

// One try at starting the search. Whatever it made and did not hand on is closed when it
// returns. A start that fails is reported unless it may be tried again (`mayRetry`).
Tried TryStart(wchar_t* commandLine, const wchar_t* directory, bool mayRetry,
               StartedSearch& started, const LaunchPlatform& platform) {
  Owned outputRead(platform), outputWrite(platform), errorWrite(platform), parentOutput(platform);
  if (!platform.createPipe(platform.user, outputRead.Put(), outputWrite.Put()) ||
      !platform.duplicate(platform.user, outputWrite.Get(), true, errorWrite.Put()) ||
      !platform.duplicate(platform.user, outputRead.Get(), false, parentOutput.Put()))
    return Tried::kFailed;
  outputRead.Reset();  // the child must not inherit a read end of its own output
  Owned inputRead(platform), inputWrite(platform), parentInput(platform);
  if (!platform.createPipe(platform.user, inputRead.Put(), inputWrite.Put()) ||
      !platform.duplicate(platform.user, inputWrite.Get(), false, parentInput.Put()))
    return Tried::kFailed;
  inputWrite.Reset();

  // Without a job (where none can be made) the search still runs, and without a list it inherits
  // every inheritable handle.
  Owned job(platform);
  platform.createJob(platform.user, job.Put());
  void* const inherited[3] = {inputRead.Get(), outputWrite.Get(), errorWrite.Get()};
  void* list = nullptr;
  if (!platform.listHandles(platform.user, inherited, &list)) list = nullptr;
  Owned process(platform), thread(platform);
  bool running =
      platform.start(platform.user, commandLine, directory, inputRead.Get(), outputWrite.Get(),
                     errorWrite.Get(), list, process.Put(), thread.Put());
  bool again = !running && mayRetry && platform.refusedForNow(platform.user);
  if (!running && !again) platform.reportStartFailure(platform.user, commandLine);
  if (list != nullptr) platform.freeList(platform.user, list);
  if (!running) return again ? Tried::kRefusedForNow : Tried::kFailed;

  // Put in the job before it runs, so every process it starts belongs to the job too.
  if (job.Get() != nullptr && !platform.assign(platform.user, job.Get(), process.Get()))
    job.Reset();
  if (!platform.resume(platform.user, process.Get(), thread.Get())) {
    platform.reportStartFailure(platform.user, commandLine);
    return Tried::kFailed;
  }
  // The parent keeps no write end of the output pipe, so the pipe breaks when the child ends.
  started = {process.Release(), parentOutput.Release(), parentInput.Release(), job.Release()};
  return Tried::kStarted;
}

}  // namespace

bool StartSearchProcess(wchar_t* commandLine, const wchar_t* directory, StartedSearch& started,
                        const LaunchPlatform& platform) {
  Tried tried = TryStart(commandLine, directory, /*mayRetry=*/true, started, platform);
  if (tried == Tried::kRefusedForNow)
    tried = TryStart(commandLine, directory, /*mayRetry=*/false, started, platform);
  return tried == Tried::kStarted;
}
