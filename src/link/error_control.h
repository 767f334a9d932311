#pragma once
// The one error reporter. Every procedure that does real work hands a failure to
// ErrorControl::Adderror, which tells the operator in a box chosen by the error number, appends one
// line to "error.log", counts repeats of the first number it met, and ends the program on the
// fifth. Its answer says whether the procedure goes on with its next step (true) or leaves.

#include <QString>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <type_traits>
#include <utility>

class Prompter;
class Terminator;

// Error numbers raised by the program itself or mapped from C++/Qt failures.
namespace Err {
constexpr int InvalidCall = 5; // invalid procedure call or argument
constexpr int Overflow = 6;    // a value does not fit its field
constexpr int OutOfMemory = 7;
constexpr int Subscript = 9; // index out of range
constexpr int DivisionByZero = 11;
constexpr int TypeMismatch = 13; // text that does not convert to a number
constexpr int BadFileName = 52;
constexpr int FileNotFound = 53;
constexpr int InputPastEnd = 62;
constexpr int BadRecordNumber = 63;
constexpr int PermissionDenied = 70;
constexpr int PathNotFound = 76;
constexpr int ObjectRequired = 424;
constexpr int InvalidProperty = 380;
constexpr int PrinterError = 482;
constexpr int SerialPortNotOpened = 8018;
constexpr int UploadProblem = 9001;
constexpr int WriteNotAcknowledged = 9006;
constexpr int ReadNotAnswered = 9007;
} // namespace Err

// A failure with the error number the program reports it under.
struct ScalerError : std::exception {
    ScalerError(int n, QString d = {}) : number(n), description(std::move(d)) {}
    int number;
    QString description;
    const char* what() const noexcept override { return "ScalerError"; }
};

// The platform's description for a number, used when the raiser gave none.
QString errorDescription(int number);

class ErrorControl {
public:
    ErrorControl(Prompter& prompter, Terminator& terminator);

    // Appends s_debug to the error log as one entry, without time or date.
    void Adddebug(const QString& s_debug);
    // Reports one error; true = continue with the next step, false = leave the procedure.
    bool Adderror(const QString& filename, const QString& subname, int errorcode,
                  bool followresume = true, const QString& description = QString());
    void stophandler() {}
    // Starts the application log: mode 2 appends entries to the file named by logTarget.
    void starterrorhandler(const QString& logTarget, int logMode);
    // Writes one log line of the usual form (time, date, module, procedure, number, description)
    // without a box and without counting: a fact the operator has been told some other way.
    void logEntry(const QString& filename, const QString& subname, int errorcode,
                  const QString& description);
    // Reports a problem in what came from outside the program (the lines of a file the operator
    // chose, an entry such a file or the scaler gave) with the box and the log line Adderror gives
    // its number, but on a count of its own: it neither counts toward nor ends the program, however
    // often the same file is read. The answer is Adderror's.
    bool reportUncounted(const QString& filename, const QString& subname, int errorcode,
                         const QString& description);

    QString logTarget() const { return m_logTarget; }
    int errorcount() const { return m_errorcount; }
    int rememberedError() const { return m_errorcount > 0 ? m_errorlist[0] : 0; }
    // Start-up releases its instance after starting the log: the first report of the run meets a
    // fresh count.
    void resetCount() {
        m_errorcount = 0;
        m_errorlist.fill(0);
    }

private:
    bool report(const QString& filename, const QString& subname, int errorcode,
                const QString& description, bool counted);
    void appendLog(const QString& entry);

    Prompter& m_prompter;
    Terminator& m_terminator;
    std::array<int32_t, 6> m_errorlist{};
    int32_t m_errorcount = 0;
    QString m_logTarget;
    int m_logMode = 0;
    QString m_title = QStringLiteral("Q5 Control Panel"); // the program's title, for error 430
};

// Runs the steps of one procedure: each step that throws is reported through Adderror with the
// procedure's module and name texts; when the operator continues the next step runs, otherwise
// every later step is skipped and the step call returns false ("leave").
//
//   StepRunner step(errors, "mod_scaler_datatypes", "DataTypes_SetupArray");
//   if (!step([&] { ... })) return result;
class StepRunner {
public:
    StepRunner(ErrorControl& errors, QString module, QString procedure)
        : m_errors(errors), m_module(std::move(module)), m_procedure(std::move(procedure)) {}

    template <class F> bool operator()(F&& f) {
        if (m_left)
            return false;
        try {
            f();
            return true;
        } catch (const ScalerError& e) {
            return report(e.number, e.description);
        } catch (const std::bad_alloc&) {
            return report(Err::OutOfMemory, {});
        } catch (const std::exception& e) {
            return report(Err::InvalidCall, QString::fromLocal8Bit(e.what()));
        }
    }
    bool left() const { return m_left; }
    // Reports a failure found without an exception (same rules as a failing step).
    bool fail(int number, const QString& description = {}) { return report(number, description); }

private:
    bool report(int number, const QString& description);
    ErrorControl& m_errors;
    QString m_module;
    QString m_procedure;
    bool m_left = false;
};

// Checked narrowing: a value that does not fit raises error 6 (Overflow) instead of wrapping. A
// floating-point value is first rounded to the nearest whole number, halves to the even one.
template <class To, class From> To checkedCast(From v) {
    static_assert(std::is_integral_v<To>);
    bool fits;
    if constexpr (std::is_integral_v<From>) {
        fits = std::in_range<To>(v);
    } else {
        v = std::nearbyint(v);
        // max + 1 is a power of two, so it is exact in floating point (max itself may not be).
        const From upper = static_cast<From>(std::numeric_limits<To>::max() / 2 + 1) * 2;
        fits = v >= static_cast<From>(std::numeric_limits<To>::min()) && v < upper;
    }
    if (!fits)
        throw ScalerError(Err::Overflow, QStringLiteral("Overflow"));
    return static_cast<To>(v);
}
