#pragma once
// Deadlines for a test that mixes exchanges the peer leaves unanswered with answered ones: the
// unanswered ones are waited out briefly and every other one gets a patient deadline, so the test
// stays quick and a busy machine cannot fail an exchange the peer answers. The exchanges are
// counted as the link sends them, and the link's timings are switched as each one goes out, before
// the next exchange reads its deadline.

#include "link_timings.h"
#include "scaler_link.h"

#include <QObject>
#include <set>

class BriefDeadlines {
public:
    // From the link's next exchange on (numbered 1, 2, ...), the exchanges in `unanswered` wait
    // `ms` for their answer (`deadline`, e.g. &LinkTimings::answerMs); the others get
    // LinkTimings::patient().
    BriefDeadlines(ScalerLink& link, std::set<int> unanswered, int LinkTimings::*deadline, int ms)
        : m_link(link), m_unanswered(std::move(unanswered)), m_deadline(deadline), m_ms(ms) {
        pick(1);
        m_sent = QObject::connect(&link, &ScalerLink::sent, [this] { pick(++m_sentCount + 1); });
    }
    ~BriefDeadlines() { QObject::disconnect(m_sent); }
    BriefDeadlines(const BriefDeadlines&) = delete;
    BriefDeadlines& operator=(const BriefDeadlines&) = delete;

private:
    void pick(int exchange) {
        LinkTimings t = LinkTimings::patient();
        if (m_unanswered.count(exchange))
            t.*m_deadline = m_ms;
        m_link.timings() = t;
    }

    ScalerLink& m_link;
    std::set<int> m_unanswered;
    int LinkTimings::*m_deadline;
    int m_ms;
    int m_sentCount = 0;
    QMetaObject::Connection m_sent;
};
