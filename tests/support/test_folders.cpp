#include "test_folders.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The test program's folder, made before main (before Qt or any other library reads the
// environment) and removed at exit by the process that made it (not by a forked child).
struct ProgramFolder {
    std::string root;
    pid_t owner = ::getpid();

    ProgramFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string path = tmp && *tmp ? tmp : "/tmp";
        path += '/';
        path += program_invocation_short_name;
        path += "-XXXXXX";
        if (!::mkdtemp(path.data())) {
            std::perror(path.c_str());
            std::abort();
        }
        root = path;
        place("HOME", "home");
        place("XDG_CONFIG_HOME", "config");
        place("XDG_DATA_HOME", "data");
        place("XDG_CACHE_HOME", "cache");
        place("XDG_STATE_HOME", "state");
        place("XDG_RUNTIME_DIR", "runtime");
        // The system-wide settings folders, where QSettings looks for the keys a store lacks
        // (/etc/xdg when unset): an empty folder of the program's own.
        place("XDG_CONFIG_DIRS", "system-config");
    }
    ~ProgramFolder() {
        if (::getpid() != owner)
            return;
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    // Points `variable` at the folder `name` inside the root, private to the user as a runtime
    // folder must be.
    void place(const char* variable, const char* name) const {
        const std::string path = root + '/' + name;
        if (::mkdir(path.c_str(), 0700) != 0 || ::setenv(variable, path.c_str(), 1) != 0) {
            std::perror(path.c_str());
            std::abort();
        }
    }
};

const ProgramFolder folder;

} // namespace

QString TestFolders::root() {
    return QString::fromLocal8Bit(folder.root.c_str());
}
