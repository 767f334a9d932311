// What the scaler sends, as the link finds a parameter answer in it: the bytes arrive in pieces
// (the first byte says how: a read's answer or a write's acknowledgement, and how long the pieces
// are) and are scanned as they come. Whatever comes, the answers found keep check()'s rules, and
// what was passed over stays within its limit.
#include "answer_scan.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool otherAnswerAt(QByteArrayView in, qsizetype at) {
    const QByteArrayView from = in.sliced(at);
    return from.startsWith("F80") || from.startsWith("F0000");
}

// The answer found lies inside the input and begins with one of the heads; every answer but an
// acknowledgement is a whole answer line (16 characters, the carriage return last). An
// acknowledgement never lies inside a whole line that ends in a read's answer or a refusal, nor,
// when its line has not ended yet, inside such an answer that the line may still turn out to be
// (its 16 characters not all come, the acknowledgement within them).
void check(AnswerScan& scan, const AnswerScan::Found& found, QByteArray& answer,
           std::initializer_list<QByteArrayView> heads, QByteArrayView acknowledgement) {
    const QByteArray& in = scan.input();
    if (found.start < 0 || found.size <= 0 || found.start + found.size > in.size())
        std::abort();
    if (!acknowledgement.isEmpty() && found.size == acknowledgement.size()) {
        const qsizetype lineStart =
            found.start == 0 ? 0 : in.lastIndexOf('\r', found.start - 1) + 1;
        const qsizetype cr = in.indexOf('\r', found.start);
        if (cr >= 0) {
            const qsizetype last = cr + 1 - 16;
            if (last >= lineStart && last < found.start && otherAnswerAt(in, last))
                std::abort();
        } else {
            for (qsizetype h = qMax(lineStart, found.start + found.size - 15); h < found.start; ++h)
                if (h + 16 > in.size() && otherAnswerAt(in, h))
                    std::abort();
        }
    }
    scan.takeAnswer(found, answer);
    bool headed = false;
    for (const QByteArrayView h : heads)
        headed = headed || answer.startsWith(h);
    const bool acknowledged = !acknowledgement.isEmpty() && answer == acknowledgement;
    const bool line = answer.size() == 16 && answer.endsWith('\r') && answer.indexOf('\r') == 15;
    if (!headed || !(acknowledged || line))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t how = data[0];
    const bool read = how & 1;
    const qsizetype piece = 1 + (how >> 3);
    constexpr qsizetype kLimit = 64;
    const QByteArrayView rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QByteArrayView first = read ? QByteArrayView("F8000D2") : QByteArrayView("F4040");
    const std::initializer_list<QByteArrayView> heads{first, QByteArrayView("F0000")};
    const QByteArrayView acknowledgement = read ? QByteArrayView() : first;
    AnswerScan scan(kLimit);
    QByteArray answer;
    for (qsizetype at = 0; at < rest.size(); at += piece) {
        scan.input().append(rest.sliced(at, qMin(piece, rest.size() - at)));
        if (const auto found = scan.find(heads))
            check(scan, *found, answer, heads, acknowledgement);
    }
    // What a wait that found no answer reports stays within its limit.
    if (scan.takeEverything().size() > kLimit)
        std::abort();
    return 0;
}
