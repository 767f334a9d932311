#pragma once
// How far a process's peak memory rises while a test measures it. The peak is the kernel's
// high-water mark of the process (VmHWM), set back to what the process holds when a measure
// starts, so that what an earlier test held hides nothing. Under AddressSanitizer freed blocks are
// held back and every block has guard bytes: a test checks its figures only where kSanitized is
// false.

#include <QFile>
#include <QtGlobal>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The process's peak resident memory in KiB (VmHWM); -1 when it cannot be read.
inline qint64 peakKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("VmHWM:")) {
            const QByteArray kb = line.mid(6).trimmed(); // "2132 kB"
            return kb.left(kb.indexOf(' ')).toLongLong();
        }
    return -1;
}

// The peak growth a measure sees: started by the constructor, which sets the peak back to what
// the process holds now where the system allows it.
class PeakGrowth {
public:
    PeakGrowth() {
#if defined(__GLIBC__)
        // Freed memory the allocator keeps is counted as held: given back, a new block shows.
        malloc_trim(0);
#endif
        QFile refs(QStringLiteral("/proc/self/clear_refs"));
        if (refs.open(QIODevice::WriteOnly))
            refs.write("5");
        refs.close();
        m_from = peakKb();
    }
    // How far the peak has risen since the start, in KiB; negative when it cannot be read.
    qint64 kb() const {
        return m_from < 0 ? -1 : peakKb() - m_from;
    }

private:
    qint64 m_from = 0;
};

// True when the peak rose by less than `limitKb` since `growth` started; the figure is logged when
// it did not.
inline bool peakWithin(const PeakGrowth& growth, qint64 limitKb) {
    const qint64 kb = growth.kb();
    if (kb >= 0 && kb < limitKb)
        return true;
    qWarning("the peak grew by %lld KiB, the limit is %lld KiB", kb, limitKb);
    return false;
}
