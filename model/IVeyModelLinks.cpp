/*
 * Sends a data-set message only when its data plus frame fit within kVeyMaxMessageSize.
 */
#include "model/IVeyModelLinks.h"

bool IVeyTransmitter::SendDt1WithinLimit(CVeyAddress address, const uint8_t* data, size_t size)
{
    return size + GetDt1FrameSize() <= kVeyMaxMessageSize && SendDt1(address, data, size);
}
