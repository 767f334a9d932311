#include "answer_scan.h"

namespace AnswerScan {

namespace {

// A write's acknowledgement: a scaler may send these five characters alone, with no line end, or
// begin a whole answer line with them; what follows them on such a line is at most 11.
constexpr QByteArrayView kAcknowledgement("F4040");
constexpr qsizetype kAckRest = AnswerLine - kAcknowledgement.size();

} // namespace

Begins after(QByteArrayView dropped) {
    return dropped.endsWith('\r')               ? Begins::Line
           : dropped.endsWith(kAcknowledgement) ? Begins::MaybeRest
                                                : Begins::InsideLine;
}

bool find(QByteArray& in, Begins& begins, std::initializer_list<QByteArrayView> heads,
          bool wholeLine, qsizetype& start, qsizetype& size, QByteArray& passed,
          qsizetype passedLimit) {
    // Only a write's acknowledgement settles at its head; every other answer, a refusal among
    // them, is a line of its own and is taken whole.
    const auto settlesAtHead = [wholeLine](QByteArrayView head) {
        return !wholeLine && head == kAcknowledgement;
    };
    for (;;) {
        const qsizetype cr = in.indexOf('\r');
        if (cr >= 0) {
            const QByteArrayView line(in.constData(), cr + 1);
            // A whole answer line stands at the end of its line, whatever came before it.
            if (line.size() >= AnswerLine) {
                const QByteArrayView last = line.sliced(line.size() - AnswerLine);
                for (const QByteArrayView head : heads)
                    if (last.startsWith(head)) {
                        start = line.size() - AnswerLine;
                        size = settlesAtHead(head) ? head.size() : AnswerLine;
                        return true;
                    }
            }
            // The rest of an acknowledgement line is never taken for a line of its own.
            const bool atStart =
                begins == Begins::Line || (begins == Begins::MaybeRest && line.size() > kAckRest);
            if (atStart)
                for (const QByteArrayView head : heads)
                    if (line.startsWith(head)) {
                        start = 0;
                        size = settlesAtHead(head) ? head.size() : line.size();
                        return true;
                    }
        }
        if (begins != Begins::InsideLine) {
            bool coming = false;
            for (const QByteArrayView head : heads) {
                if (!settlesAtHead(head))
                    continue;
                if (in.startsWith(head)) {
                    start = 0;
                    size = head.size();
                    return true;
                }
                coming = coming || head.startsWith(QByteArrayView(in));
            }
            if (coming)
                return false;
        }
        if (cr < 0)
            return false;
        passed.append(in.constData(), cr + 1);
        if (passed.size() > passedLimit)
            passed.remove(0, passed.size() - passedLimit);
        begins = after(QByteArrayView(in.constData(), cr + 1));
        in.remove(0, cr + 1);
    }
}

} // namespace AnswerScan
