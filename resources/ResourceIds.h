#pragma once

// Resource ids shared by the resource script and the code.
#define IDI_PROGRAM_ICON 102
#define IDR_LOCALIZATION_TABLE 103
#define IDD_CONFIRM_DIALOG 104
#define IDD_UNINSTALL_DIALOG 105
#define IDR_PROGRESS_IMAGE 106
#define IDR_FINISHED_IMAGE 107
#define IDS_APP_NAME 108

#ifndef RT_HTML_ID
#define RT_HTML_ID 23
#endif
