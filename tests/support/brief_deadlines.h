#pragma once
// Deadlines for a test that mixes exchanges the peer leaves unanswered with answered ones: the
// unanswered ones are waited out briefly and every other one gets a patient deadline, so the test
// stays quick and a busy machine cannot fail an exchange the peer answers. The exchanges are
// counted as the link sends them, and the link's timings are switched as each one goes out, before
// the next exchange reads its deadline. When it ends, the link has the timings again that it had
// when it began.

#include "link_timings.h"
#include "scaler_link.h"

#include <QObject>
#include <functional>
#include <set>

class BriefDeadlines {
public:
    // Whether exchange n (numbered 1, 2, ... from the link's next one on) goes unanswered.
    using Unanswered = std::function<bool(int exchange)>;

    // The exchanges for which `unanswered` holds wait `ms` for their answer (`deadline`, e.g.
    // &LinkTimings::answerMs); the others get LinkTimings::patient().
    BriefDeadlines(ScalerLink& link, Unanswered unanswered,
                   int LinkTimings::*deadline = &LinkTimings::answerMs, int ms = 100)
        : m_link(link), m_found(link.timings()), m_unanswered(std::move(unanswered)),
          m_deadline(deadline), m_ms(ms) {
        pick(1);
        m_sent = QObject::connect(&link, &ScalerLink::sent, [this] { pick(++m_sentCount + 1); });
    }
    // The exchanges numbered in `unanswered`.
    BriefDeadlines(ScalerLink& link, std::set<int> unanswered, int LinkTimings::*deadline, int ms)
        : BriefDeadlines(
              link, [s = std::move(unanswered)](int exchange) { return s.count(exchange) > 0; },
              deadline, ms) {}
    // Exchanges after+1 .. after+count (-1: every one after `after`).
    static Unanswered from(int after, int count) {
        return [after, count](int exchange) {
            return exchange > after && (count < 0 || exchange <= after + count);
        };
    }
    ~BriefDeadlines() {
        QObject::disconnect(m_sent);
        m_link.timings() = m_found;
    }
    BriefDeadlines(const BriefDeadlines&) = delete;
    BriefDeadlines& operator=(const BriefDeadlines&) = delete;

private:
    void pick(int exchange) {
        LinkTimings t = LinkTimings::patient();
        if (m_unanswered(exchange))
            t.*m_deadline = m_ms;
        m_link.timings() = t;
    }

    ScalerLink& m_link;
    const LinkTimings m_found; // the link's timings before
    Unanswered m_unanswered;
    int LinkTimings::*m_deadline;
    int m_ms;
    int m_sentCount = 0;
    QMetaObject::Connection m_sent;
};
