// What the scaler sends, as the link finds a parameter answer in it: the bytes arrive in pieces
// (the first byte says how: whole lines or a write's acknowledgement, and how long the pieces
// are) and are scanned as they come. Whatever comes, an answer found lies inside the input and
// begins with one of the heads, every answer but an acknowledgement's head is a whole answer line
// (16 characters, the carriage return last), and what was passed over stays within its limit.
#include "answer_scan.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t how = data[0];
    const bool wholeLine = how & 1;
    const qsizetype piece = 1 + (how >> 3);
    constexpr qsizetype kLimit = 64;
    const QByteArrayView rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QByteArrayView first = wholeLine ? QByteArrayView("F8000D2") : QByteArrayView("F4040");
    const std::initializer_list<QByteArrayView> heads{first, QByteArrayView("F0000")};
    AnswerScan scan(kLimit);
    QByteArray answer;
    for (qsizetype at = 0; at < rest.size(); at += piece) {
        scan.input().append(rest.sliced(at, qMin(piece, rest.size() - at)));
        if (const auto found = scan.find(heads, wholeLine)) {
            if (found->start < 0 || found->size <= 0 ||
                found->start + found->size > scan.input().size())
                std::abort();
            scan.takeAnswer(*found, answer);
            bool headed = false;
            for (const QByteArrayView h : heads)
                headed = headed || answer.startsWith(h);
            // Only an acknowledgement is taken without its line's end.
            const bool acknowledgement = !wholeLine && answer == first;
            const bool line =
                answer.size() == 16 && answer.endsWith('\r') && answer.indexOf('\r') == 15;
            if (!headed || !(acknowledgement || line))
                std::abort();
        }
    }
    // What a wait that found no answer reports stays within its limit.
    if (scan.takeEverything().size() > kLimit)
        std::abort();
    return 0;
}
