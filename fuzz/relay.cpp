// Arbitrary text as a relay request that reached the server from the network, and as the digit
// groups of a reply: the strict request check, and formatting back what it accepted.
#include <cstdint>
#include <cstring>
#include <string>

#include "link/relay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    RelayRequest request;
    if (relay_parse_request(text.c_str(), &request) == 1) {
        // What the server accepts, the client's formatter writes back the same.
        char again[RELAY_REQUEST_SIZE];
        int n = relay_format_request(request, again);
        if (n < 0 || std::strncmp(again, text.c_str(), static_cast<size_t>(n)) != 0)
            __builtin_trap();
    }
    texto_a_mensaje(text.c_str());
    return 0;
}
