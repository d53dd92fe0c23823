#pragma once

// Element and attribute names of the TRIGGERED reply, and the two ids the form raises by itself.
namespace Reply {
inline constexpr char Triggered[] = "TRIGGERED";
inline constexpr char Id[] = "ID";
inline constexpr char EnvelopeId[] = "ENVELOPEID";
inline constexpr char BufferTouched[] = "BUFFERTOUCHED";
inline constexpr char LastCursor[] = "LASTCURSOR";
inline constexpr char InField[] = "INFIELD";
inline constexpr char ArrCount[] = "ARRCOUNT";
inline constexpr char ScrLine[] = "SCRLINE";
inline constexpr char ArrLine[] = "ARRLINE";
inline constexpr char Count[] = "CNT";
inline constexpr char MaxCount[] = "MAXCNT";
inline constexpr char Values[] = "SVS";
inline constexpr char Value[] = "SV";
inline constexpr char FieldName[] = "FN";
inline constexpr char Touched[] = "T";
inline constexpr char SyncRows[] = "SYNCROWS";
inline constexpr char Row[] = "ROW";
inline constexpr char Subscript[] = "SUBSCRIPT";

inline constexpr char Accept[] = "ACCEPT";
inline constexpr char Interrupt[] = "INTERRUPT";
} // namespace Reply
