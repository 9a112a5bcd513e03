// The built editor as its own process, as `make run` starts it: on a fresh copy of the sample
// user folder whose settings name a processor for its user-interface thread by the display, with
// its own lock folder, and with the read-only state report on two pipes.
#pragma once
#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace realinput {

// One line of the state report, split into its key=value words.
struct EditorState {
    std::map<std::string, std::string> values;
    bool ok = false;
    std::string Get(const std::string& key) const {
        auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    }
    std::vector<double> Numbers(const std::string& key) const;  // "a,b,c" as numbers
    // The screen point of a palette or contents row with this text; false when not shown.
    bool NodeAt(const std::string& text, int& x, int& y, const std::string& key = "nodes") const;
};

class EditorProcess {
public:
    // `folder` is the test's own scratch folder; `arguments` follow the user folder's; a
    // non-empty `settings` is the editor's settings file (as an earlier run of the same display
    // left it, its processor named; without a [Start Up] section it gets this display's, and
    // without an [Application] section a normal main window of the design size).
    // `prepare` is given the fresh user folder before the editor starts, for what a person's
    // folder holds beyond the sample's.
    EditorProcess(const std::string& folder, const std::vector<std::string>& arguments,
                  const std::string& settings = {}, const std::function<void(const std::string&)>& prepare = {});
    ~EditorProcess();
    EditorProcess(const EditorProcess&) = delete;
    EditorProcess& operator=(const EditorProcess&) = delete;

    pid_t Pid() const { return pid_; }
    bool Running();
    const std::string& UserFolder() const { return userFolder_; }
    const std::string& LogFile() const { return logFile_; }
    std::string SettingsFile() const;
    // Asks for one state line; not ok when the program does not answer within a few seconds.
    EditorState State();
    // The state line that answers a request `ask` makes some other way (a mark sent through the
    // display); not ok when `ask` fails or no answer comes in time.
    EditorState StateAnswering(const std::function<bool()>& ask);
    // User plus system CPU seconds the process has used so far.
    double CpuSeconds() const;

private:
    pid_t pid_ = -1;
    int request_ = -1, report_ = -1;
    std::string userFolder_, logFile_, pending_;
    int owed_ = 0;  // requests sent whose lines have not been read yet
};

}  // namespace realinput
