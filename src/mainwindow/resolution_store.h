#pragma once
// The resolution table store: moves the output resolutions between table Resolution of the
// parameter database and ResolutionArray (entry 0 holds none; entries 1..n are the resolutions in
// ascending INumber order).

#include <QSqlDatabase>

struct AppContext;

// Rebuilds ctx.state.ResolutionArray from table Resolution (ordered by
// ctx.state.ResolutionSortColumn). An incomplete row (a Null in any of Name, Flags, HWidth,
// VHeight, HFreq, HTotal, VTotal, HSync, VSync, HPos, VPos, Sync) is announced in its own box
// ("Resolution Database") and deleted from the table. An empty table leaves the array as it was
// (with at least entry 0).
void Main_ResDBtoResArray(QSqlDatabase& conn, AppContext& ctx);

// Replaces every row of table Resolution by entries 1..n of ctx.state.ResolutionArray (an entry
// with HTotal 0 is left out; INumber := the entry's index; texts trimmed of blanks). The whole
// rewrite is one transaction: any failure rolls it back, leaving the table as it was, is reported,
// and the result is false. `flag` is not used.
bool Main_ResArraytoResDB(QSqlDatabase& conn, bool flag, AppContext& ctx);
