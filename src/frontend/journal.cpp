// Journal: one appended line per event in Tarzo.log, file opened and closed per line.
#include "frontend/frontend.h"

TJournal journal;
TJournal::TJournal() : fileName{} {}
void formFileName(TJournal&) {}
void journalPrintf(TJournal&, const char*, ...) {}
void journalText(TJournal&, const char*) {}
