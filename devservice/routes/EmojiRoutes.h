#pragma once

namespace devservice {

class Router;
struct ServiceContext;

namespace emojis {
// A server's catalogue holds at most this many emoji, still and animated
// together: the flag is the uploader's word, and a limit per kind would
// take it.
inline constexpr int maxPerServer = 100;
inline constexpr int minNameLength = 2;
inline constexpr int maxNameLength = 32;
} // namespace emojis

// A server's custom emoji catalogue, and the catalogue of every server a
// user is in.
void registerEmojiRoutes(Router& router, ServiceContext& context);

} // namespace devservice
