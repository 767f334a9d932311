#pragma once
// The bracket around a long operation started from the main window (a Tools command, a transfer,
// a tool window awaited until it closes): while it lives, the menus, the top options and the
// panel are off, the status poll is stopped and the long-operation flag is set. Whichever way the
// operation ends, an error the operator stopped at included, its end puts back the flag's former
// value, starts the poll again where the state drawn runs it (on-line or demo mode: an operation
// that drew the scaler off-line leaves it stopped) and brings the menus back as that state allows.
//
//   LongOperationGuard guard(main);
//   step([&] { ... });   // may leave early: the guard still ends the bracket

class frm_Main;

class LongOperationGuard {
public:
    explicit LongOperationGuard(frm_Main& main);
    ~LongOperationGuard();
    LongOperationGuard(const LongOperationGuard&) = delete;
    LongOperationGuard& operator=(const LongOperationGuard&) = delete;

private:
    frm_Main& m_main;
    bool m_wasLong;
};
