#pragma once

class QHostAddress;

namespace devservice::preview {

// Whether an address is on the public internet: not loopback, private,
// shared (carrier-grade NAT), link-local, multicast, documentation,
// benchmarking or otherwise reserved, in IPv4 or IPv6 (IPv4 inside IPv6,
// NAT64 and 6to4 are judged by the IPv4 address they carry).
bool isPublicAddress(const QHostAddress& address);

} // namespace devservice::preview
