// Resource ids shared by the templates and the code.
#pragma once

#define IDR_MAINFRAME 128
#define IDD_QUORVEL_DIALOG 102
