#include "devservice/preview/AddressPolicy.h"

#include <QHostAddress>

#include <array>

namespace devservice::preview {

namespace {

struct V4Range {
    quint32 network;
    int prefix;
};

constexpr quint32 v4(int a, int b, int c, int d) {
    return (quint32(a) << 24) | (quint32(b) << 16) | (quint32(c) << 8) | quint32(d);
}

// Everything that is not for the open internet (RFC 6890 and its updates).
constexpr std::array<V4Range, 16> reservedV4 = {{
    {v4(0, 0, 0, 0), 8},       // "this" network
    {v4(10, 0, 0, 0), 8},      // private
    {v4(100, 64, 0, 0), 10},   // shared address space (carrier-grade NAT)
    {v4(127, 0, 0, 0), 8},     // loopback
    {v4(169, 254, 0, 0), 16},  // link-local
    {v4(172, 16, 0, 0), 12},   // private
    {v4(192, 0, 0, 0), 24},    // protocol assignments
    {v4(192, 0, 2, 0), 24},    // documentation
    {v4(192, 88, 99, 0), 24},  // 6to4 relay anycast
    {v4(192, 168, 0, 0), 16},  // private
    {v4(198, 18, 0, 0), 15},   // benchmarking
    {v4(198, 51, 100, 0), 24}, // documentation
    {v4(203, 0, 113, 0), 24},  // documentation
    {v4(224, 0, 0, 0), 4},     // multicast
    {v4(240, 0, 0, 0), 4},     // reserved, and the broadcast address
    {v4(255, 255, 255, 255), 32},
}};

bool publicV4(quint32 address) {
    for (const auto& range : reservedV4) {
        const quint32 mask = range.prefix == 0 ? 0 : ~quint32(0) << (32 - range.prefix);
        if ((address & mask) == range.network)
            return false;
    }
    return true;
}

quint32 v4At(const Q_IPV6ADDR& a, int offset) {
    return (quint32(a[offset]) << 24) | (quint32(a[offset + 1]) << 16) |
           (quint32(a[offset + 2]) << 8) | quint32(a[offset + 3]);
}

bool zeros(const Q_IPV6ADDR& a, int from, int to) {
    for (int i = from; i < to; ++i) {
        if (a[i] != 0)
            return false;
    }
    return true;
}

bool publicV6(const Q_IPV6ADDR& a) {
    // IPv4-mapped (::ffff:a.b.c.d) and NAT64 (64:ff9b::a.b.c.d) carry an
    // IPv4 address that is what is really reached.
    if (zeros(a, 0, 10) && a[10] == 0xff && a[11] == 0xff)
        return publicV4(v4At(a, 12));
    if (a[0] == 0x00 && a[1] == 0x64 && a[2] == 0xff && a[3] == 0x9b && zeros(a, 4, 12))
        return publicV4(v4At(a, 12));
    // 6to4 (2002::/16) embeds its IPv4 gateway.
    if (a[0] == 0x20 && a[1] == 0x02)
        return publicV4(v4At(a, 2));
    // Global unicast is 2000::/3; everything else (loopback, unspecified,
    // IPv4-compatible, unique local, link- and site-local, multicast) is not.
    if ((a[0] & 0xe0) != 0x20)
        return false;
    // Inside it: IETF protocol assignments and Teredo (2001::/23),
    // documentation (2001:db8::/32, 3fff::/20).
    if (a[0] == 0x20 && a[1] == 0x01 && a[2] < 0x02)
        return false;
    if (a[0] == 0x20 && a[1] == 0x01 && a[2] == 0x0d && a[3] == 0xb8)
        return false;
    if (a[0] == 0x3f && a[1] == 0xff && (a[2] & 0xf0) == 0x00)
        return false;
    return true;
}

} // namespace

bool isPublicAddress(const QHostAddress& address) {
    if (address.isNull())
        return false;
    if (address.protocol() == QAbstractSocket::IPv4Protocol)
        return publicV4(address.toIPv4Address());
    if (address.protocol() == QAbstractSocket::IPv6Protocol)
        return publicV6(address.toIPv6Address());
    return false;
}

} // namespace devservice::preview
