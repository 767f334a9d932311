#pragma once
// Checks made inside an event loop that the code under test runs (a dialog's, a wait's, a paused
// macro's): a failing QVERIFY or QCOMPARE in a timer's or a signal's lambda only leaves the
// lambda, and the loop the lambda was to end would run on until the test's time-out. A lambda
// wrapped in failsFast() ends the test program at once after such a failure; the failure itself is
// already in the test's output.

#include <QTest>
#include <utility>

template <class F> auto failsFast(F f) {
    return [f = std::move(f)](auto&&... args) {
        f(std::forward<decltype(args)>(args)...);
        if (QTest::currentTestFailed())
            qFatal("a check failed inside an event loop the test cannot leave");
    };
}
