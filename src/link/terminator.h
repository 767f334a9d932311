#pragma once
// "End the program": the one way the program stops on its own (a fatal error, a preference that
// needs a restart). It runs the registered clean-up (close the link, flush the log) once and then
// leaves the event loop. Tests use the same class and look at requested() instead of exiting.

#include <functional>
#include <vector>

class Terminator {
public:
    virtual ~Terminator() = default;
    // Runs the clean-up handlers once and asks the application to exit with `code`.
    void terminate(int code = 1);
    bool requested() const { return m_requested; }
    int exitCode() const { return m_code; }
    void addCleanup(std::function<void()> f) { m_cleanup.push_back(std::move(f)); }

protected:
    // Leaves the application; the default quits the Qt event loop (no effect in tests that never
    // start one). A test may override to record instead.
    virtual void exitApplication(int code);

private:
    bool m_requested = false;
    int m_code = 0;
    std::vector<std::function<void()>> m_cleanup;
};

// For tests: records the request and never touches the application.
class RecordingTerminator : public Terminator {
protected:
    void exitApplication(int) override {}
};
