#include "USBDevice.h"

#include "format_utility.h"
#include "md5.h"

std::string USBDevice::GetUniqueDeviceID() const
{
    // Streamed, because the one-call form writes no digest for an empty serial.
    ku::crypto::md5_context context;
    unsigned char digest[16];
    ku::crypto::md5_starts(&context);
    ku::crypto::md5_update(&context, reinterpret_cast<const unsigned char*>(m_serial.data()), m_serial.size());
    ku::crypto::md5_finish(&context, digest);
    return ku::text::format_utility_t<char>::bytes_to_hex_string(digest, sizeof digest);
}
