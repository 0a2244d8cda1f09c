#pragma once

// The few calls in which systems differ, for Windows: the standard streams as
// handles, read and written with the system's own calls, in binary, and text
// made as a console program's standard streams make it there. Input ends at a
// Ctrl-Z, as a user types it in a console; each LF written goes out as CR LF.
// The C runtime's text mode would do both, but it turns CR LF into LF before
// the program sees it, so the count of bytes read ahead would no longer match
// the file, and it reports a reader that went away as an invalid argument.

#include "channel_source.hpp"
#include "error_text.hpp"
#include "handles.hpp"
#include "pause.hpp"
#include "text_output.hpp"
