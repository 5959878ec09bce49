#pragma once

// The soak design's topics (tests/soak/soak.scope): values flow to the first two and the marker,
// garbage to the junk ones.
inline constexpr const char* PlainTopic = "soak/plain";
inline constexpr const char* JsonTopic = "soak/json";  // field /v
inline constexpr const char* MarkerTopic = "soak/marker";
inline constexpr const char* JunkTopic = "soak/junk";
inline constexpr const char* JunkJsonTopic = "soak/junk-json";  // field /v

// The marker indicator alone is drawn right of this column, so a page knows its rectangles.
inline constexpr int MarkerColumn = 540;
// How often the marker changes: seldom enough that each change is seen on its own.
inline constexpr int MarkerIntervalMs = 500;
