// The segments of a card read back and the header of a ".tc" file.
#include "testcard_files.h"

#include "block_frames.h"
#include "testcard_stream.h"

#include <QtGlobal>
#include <algorithm>

namespace TestcardFile {

std::optional<Header> readHeader(const QByteArray& bytes) {
    if (bytes.size() < HeaderBytes)
        return std::nullopt;
    Header h;
    h.title = QString::fromLatin1(bytes.left(24));
    h.width = SFrame::le16(bytes, 40);
    h.height = SFrame::le16(bytes, 42);
    return h;
}

std::optional<QByteArray> segmentOf(const QByteArray& answer) {
    if (answer.size() != 8 + SegmentBytes + 1)
        return std::nullopt;
    return answer.mid(8, SegmentBytes);
}

qint64 preambleEnd(int width) {
    return TestcardStream::preambleLength(qBound(0, width, 65535));
}

int widthFromSegment1(const QByteArray& segment1) {
    if (segment1.size() < 10)
        return 0;
    return SFrame::le16(segment1, 8);
}

bool endsRead(const QByteArray& segment, int index, qint64 preambleEnd) {
    if (index < 4 || qint64(index) * SegmentBytes < preambleEnd)
        return false;
    static const QByteArray zeros(20, '\0');
    if (segment.indexOf(zeros, 8) >= 0)
        return true;
    return segment.startsWith("\xFF\xFF\xFF");
}

void completeRead(QList<QByteArray>& segments) {
    if (segments.isEmpty())
        return;
    static const QByteArray zeros(20, '\0');
    const qsizetype mark = segments.last().indexOf(zeros, 8);
    if (mark < 0) {
        if (segments.last().startsWith("\xFF\xFF\xFF"))
            segments.removeLast();
        return;
    }
    QByteArray bytes = segments.join();
    const qsizetype markSegment = segments.size() - 1;
    qsizetype end = markSegment * SegmentBytes + mark;
    while (end > 0 && bytes.at(end - 1) == '\0')
        --end;
    // In a stream the zeros after the last line begin in the segment before the mark at the
    // earliest; anything else is left as it was read.
    if (end < (markSegment - 1) * SegmentBytes)
        return;
    end += 2; // the end code
    const qsizetype length = (end / SegmentBytes + 1) * SegmentBytes + SegmentBytes;
    if (length > MaxBytes)
        return;
    bytes.truncate(std::min(end, bytes.size()));
    bytes.append(length - bytes.size(), '\0');
    segments.clear();
    for (qsizetype at = 0; at < length; at += SegmentBytes)
        segments.append(bytes.mid(at, SegmentBytes));
}

} // namespace TestcardFile
