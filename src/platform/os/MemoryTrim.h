#pragma once

// Gives unused memory of the process back to the system: the working set on Windows, the
// allocator's free pages where the C library can. False where neither is possible.
bool trimWorkingSet();
