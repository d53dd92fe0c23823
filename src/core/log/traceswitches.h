#pragma once

namespace NYX {

// Environment switches, each read once per process.
bool protoTraceEnabled();    // NYX_PROTOTRACE set and not empty
bool keyTraceEnabled();      // NYX_KEYTRACE set and not empty
bool fieldTraceEnabled();    // NYX_FIELDTRACE set and not empty
bool menuTraceEnabled();     // NYX_MENUTRACE set and not empty
bool mdiRuninfoLogEnabled(); // NYX_MDI_RUNINFO_LOG set, even empty

} // namespace NYX
