// Resource and control ids of Glimmo.
#pragma once

#define IDD_OPTIONS 101
#define IDI_GLIMMO 107
#define IDC_PRINT_SETUP 3
#define IDC_FIT_TO_PAGE 1000
#define IDC_CENTER 1001
#define IDC_PRINTER_NAME 1002
#define IDC_ENTIRE_WINDOW 1003
