// Resource ids shared by the templates and the code.
#pragma once

#define IDR_MAINFRAME 128
#define IDD_QUORVEL_DIALOG 102
#define IDD_BROWSER_DIALOG 154
#define IDD_GAME_DIALOG 174
#define IDD_HOTKEY_DIALOG 181
// The page a view shows for a page that could not be shown (res/html/error.html).
#define IDR_ERROR_PAGE 200
