#pragma once
// The help system: shows screen CURRENT_HELP of HELP_FILE_NAME.
void HELP();
