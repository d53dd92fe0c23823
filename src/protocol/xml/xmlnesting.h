#pragma once

// How deep a peer's document may nest its elements, the root element at depth 1 (an envelope's commands
// stand at depth 3).
namespace XmlNesting {

// An envelope: no program nests a dialog statement or a form anywhere near as deep. An envelope that
// does is refused as a whole before any handler walks it, and the handlers stop at the same depth.
constexpr int maxEnvelopeDepth = 64;

} // namespace XmlNesting
