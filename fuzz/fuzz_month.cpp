// Month and zone-list bodies from the data service (or the cache).
#include "services.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int day = 1 + data[0] % 31;
    const QByteArray body(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    bool malformed = false;
    const auto times = parseMonthDay(body, day, &malformed);
    if (times && malformed)
        __builtin_trap();
    try {
        (void)parseZoneList(body);
    } catch (const std::exception &) {
    }
    return 0;
}
