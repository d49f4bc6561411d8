#include "gui/wx_window.h"

#include <wx/wx.h>

#include <cstdio>
#include <string>

#include "app/app.h"
#include "gui/main_frame.h"
#include "gui/message_boxes.h"
#include "gui/native_backend.h"
#include "gui/wx_text.h"
#include "net/endpoints.h"

namespace sarvoke {
namespace {

// Until the toolkit is up, wx would show what it logs in a message box, and making one with no display
// connection aborts the program. What it says then ("Unable to initialize GTK+") is replaced by one line
// of ours.
class SilentLog : public wxLog {
 protected:
  void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override {}
};

bool toolkitStarted = false;

class WindowApp : public wxApp {
 public:
  explicit WindowApp(std::shared_ptr<App> app) : app_(std::move(app)) {}

  // wxApp::OnInit would parse the command line, which belongs to the program.
  bool OnInit() override {
    // The toolkit is up: from here its own log target, with its boxes, is made when first needed.
    toolkitStarted = true;
    ToolkitStarted();
    delete wxLog::SetActiveTarget(nullptr);
    PrepareToolkit();  // before any window, the first box included
    CloseTopWindowOnEndRequests();
    // A bad endpoints file named by the environment: said before anything is fetched, and the window
    // does not open rather than talk to hosts nobody asked for.
    if (const Text problem = EndpointsEnvironmentProblem(); !problem.empty()) {
      ShowProgramMessageBox(nullptr, problem);
      return false;
    }
    return OpenMainWindow(app_) != nullptr;
  }

 private:
  std::shared_ptr<App> app_;
};

}  // namespace

int ShowWindowAndRunLoop(const std::shared_ptr<App>& app, int argc, char** argv) {
  toolkitStarted = false;
  delete wxLog::SetActiveTarget(new SilentLog);  // wxEntry deletes the target it ends with
  wxApp::SetInstance(new WindowApp(app));        // wxEntry owns and deletes it
  const int status = wxEntry(argc, argv);
  ToolkitEnded();
  return status != 0 && !toolkitStarted ? kToolkitDidNotStart : status;
}

int RunWindowProgram(int argc, char** argv, std::string runDirectory) {
  int status = 0;
  ProgramStart([&](const std::shared_ptr<App>& app) { status = ShowWindowAndRunLoop(app, argc, argv); },
               std::move(runDirectory));
  if (status == kToolkitDidNotStart) {
    // Named as the program people start, whichever of the two draws the window.
    std::fprintf(stderr, "sarvoke: %s; the sub-commands work without one: sarvoke --help\n",
                 ToolkitStartProblem().c_str());
    return 2;
  }
  return status == 0 ? 0 : 1;
}

}  // namespace sarvoke
