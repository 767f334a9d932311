// The read-back segment parser: the input is a run of block-read answers, each a length byte and
// that many bytes, taken apart as a read does: a segment is 32 bytes or none, the end marks are
// tested with the preamble end found from segment 1, and a read ended by a mark is completed into
// the card's stream.
#include "testcard_files.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qint64 preamble = TestcardFile::preambleEnd(0);
    QList<QByteArray> segments;
    int index = 0;
    size_t at = 0;
    while (at < size && index <= TestcardFile::LastReadBlock) {
        const size_t n = data[at++];
        const size_t take = n < size - at ? n : size - at;
        const QByteArray answer(reinterpret_cast<const char*>(data + at), qsizetype(take));
        at += take;
        const std::optional<QByteArray> segment = TestcardFile::segmentOf(answer);
        if (!segment)
            break;
        if (segment->size() != 32)
            std::abort();
        if (index == 1)
            preamble = TestcardFile::preambleEnd(TestcardFile::widthFromSegment1(*segment));
        if (preamble < 64 || preamble > 64 + 11 * (18 + 2 * 128))
            std::abort();
        segments.append(*segment);
        if (TestcardFile::endsRead(*segment, index, preamble)) {
            const qsizetype read = segments.size();
            TestcardFile::completeRead(segments);
            // At most the closing block is added, or the erased segment dropped; every segment
            // stays whole, and an added block is a block of zeros.
            if (segments.size() > read + 1 || segments.size() < read - 1)
                std::abort();
            for (const QByteArray& s : segments)
                if (s.size() != TestcardFile::SegmentBytes)
                    std::abort();
            if (segments.size() == read + 1 && segments.last() != QByteArray(32, '\0'))
                std::abort();
            break;
        }
        ++index;
    }
    return 0;
}
