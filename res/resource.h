#pragma once

// Command, resource and pane ids of the program.

// Resources
inline constexpr unsigned IDR_MAINFRAME = 128;      // frame, menu 128, toolbar 128, accelerators, icon 128
inline constexpr unsigned IDR_KAVRIXTYPE = 129;     // document template, menu 129
inline constexpr unsigned IDR_FAVORITES_BAR = 134;  // toolbar 134
inline constexpr unsigned IDI_NEWDATA = 140;        // second frame of the new-data animation
inline constexpr unsigned IDB_FAVORITE_OPEN = 135;   // bitmap of the favourites popup's open button
inline constexpr unsigned IDB_FAVORITE_DELETE = 136; // bitmap of its delete button
inline constexpr unsigned IDI_FAVORITE = 139;        // icon of every favourite in the popup

// Strings
inline constexpr unsigned IDS_APP_NAME = 57344;     // "Lumvue"
inline constexpr unsigned IDS_IDLE_MESSAGE = 57345; // " "
inline constexpr unsigned IDS_OPEN_TITLE = 61440;
inline constexpr unsigned IDS_ALL_FILES_FILTER = 61442;

// Our own ids for texts that have none of their own, a block per folder; each
// text is in the table of res/strings.cpp, in the block of the same name.
// app/
inline constexpr unsigned IDS_ABOUT_TITLE = 0x6000;      // the About box's caption
inline constexpr unsigned IDS_ABOUT_VERSION = 0x6001;
inline constexpr unsigned IDS_ABOUT_COPYRIGHT = 0x6002;
inline constexpr unsigned IDS_ABOUT_OK = 0x6003;
inline constexpr unsigned IDS_OPEN_AMBIGUOUS = 0x6004;  // the chosen name is shown alike for several files
inline constexpr unsigned IDS_PATHS_REFUSED = 0x6020;   // handed-over paths not opened; %1 one line per path
inline constexpr unsigned IDS_PATH_TOO_LONG = 0x6021;   // one such line; %1 the path, %2 its bytes, %3 the most
inline constexpr unsigned IDS_PATH_HAS_NUL = 0x6022;    // ...; %1 the path
inline constexpr unsigned IDS_SETTINGS_SAVE_FAILED = 0x6023;     // a save from a dialog failed; %1 the file, %2 why
inline constexpr unsigned IDS_SETTINGS_NOT_WRITABLE = 0x6024;
inline constexpr unsigned IDS_SETTINGS_WRITE_FAILED = 0x6025;
// mainframe/
inline constexpr unsigned IDS_MENU_FILE = 0x6100;
inline constexpr unsigned IDS_MENU_BOOKMARK = 0x6101;
inline constexpr unsigned IDS_MENU_WINDOW = 0x6102;
inline constexpr unsigned IDS_MENU_HELP = 0x6103;
inline constexpr unsigned IDS_MENU_RECENT_FILES = 0x6104; // stands in for an empty recent-file list
inline constexpr unsigned IDS_MENU_WINDOW_NEXT = 0x6110;  // the Window menu's step to the next window
inline constexpr unsigned IDS_MENU_WINDOW_PREV = 0x6111;  // ... and to the previous one
inline constexpr unsigned IDS_FILTER_MODE = 0x6180;         // the filter mode list's name and tool tip
inline constexpr unsigned IDS_FILTER_MODE_CONTAINS = 0x6181; // the modes, in the list and the text box's menu
inline constexpr unsigned IDS_FILTER_MODE_REGEX = 0x6182;
inline constexpr unsigned IDS_FILTER_MODE_NOT_CONTAINS = 0x6183;
inline constexpr unsigned IDS_FILTER_TIP = 0x6184;            // the filter text's tool tip; %1 the mode
inline constexpr unsigned IDS_FILTER_BAD_EXPRESSION = 0x6185; // ... for an expression that does not compile; %1 why
inline constexpr unsigned IDS_EXPRESSION_ERROR_AT = 0x618A;     // why, and where: %1 the reason, %2 the character (from 1)
inline constexpr unsigned IDS_EXPRESSION_ERROR_AT_END = 0x618B; // ... at the expression's end; %1 the reason
inline constexpr unsigned IDS_FILTER_CHECK = 0x6190;      // the filter check box's caption
inline constexpr unsigned IDS_FILTER_TEXT_NAME = 0x6191;  // what assistive technology calls the filter text box
inline constexpr unsigned IDS_FILTER_COUNT_NAME = 0x6192; // ... and the count box
inline constexpr unsigned IDS_FILTER_PANE_FAILED = 0x6193; // a filter control found no place in the status bar
// favorites/
inline constexpr unsigned IDS_FAVORITE_ADD_TITLE = 0x6200;  // caption of dialog 135
inline constexpr unsigned IDS_FAVORITE_ADD_INTRO = 0x6201;
inline constexpr unsigned IDS_FAVORITE_NAME = 0x6202;
inline constexpr unsigned IDS_FAVORITE_PATH = 0x6203;
inline constexpr unsigned IDS_FAVORITE_ADD = 0x6204;        // its OK button
inline constexpr unsigned IDS_FAVORITE_CANCEL = 0x6205;
inline constexpr unsigned IDS_FAVORITE_NO_FILE = 0x6206;    // the add command without a document
inline constexpr unsigned IDS_FAVORITE_EMPTY_NAME = 0x6207;
inline constexpr unsigned IDS_FAVORITE_OPEN = 0x6208;       // name and tool tip of the popup's button 1012
inline constexpr unsigned IDS_FAVORITE_DELETE = 0x6209;     // name and tool tip of the popup's button 1011
// dialogs/ from 0x6300
inline constexpr unsigned IDS_FIND_TITLE = 0x6300; // the find dialog
inline constexpr unsigned IDS_FIND_BUTTON = 0x6301;
inline constexpr unsigned IDS_SETUP_TITLE = 0x6310; // the settings dialog
inline constexpr unsigned IDS_SETUP_OK = 0x6311;
inline constexpr unsigned IDS_SETUP_CANCEL = 0x6312;
inline constexpr unsigned IDS_SETUP_PERIOD = 0x6313;
inline constexpr unsigned IDS_SETUP_SECONDS = 0x6314;
inline constexpr unsigned IDS_SETUP_BUFFER = 0x6315;
inline constexpr unsigned IDS_SETUP_BYTES = 0x6316;
inline constexpr unsigned IDS_SETUP_FONT = 0x6317;
inline constexpr unsigned IDS_SETUP_FONT_GROUP = 0x6318;
inline constexpr unsigned IDS_SETUP_FONT_POINTS = 0x6319;
inline constexpr unsigned IDS_SETUP_POINTS_UNIT = 0x631A;
inline constexpr unsigned IDS_SETUP_MSG_ON_WRAP = 0x631B;
inline constexpr unsigned IDS_SETUP_WORD_WRAP = 0x631C;
inline constexpr unsigned IDS_SETUP_ENCODING = 0x631D;
inline constexpr unsigned IDS_SETUP_ENCODING_CP949 = 0x631E; // the encoding list's entries, in their order
inline constexpr unsigned IDS_SETUP_ENCODING_UTF8 = 0x631F;
inline constexpr unsigned IDS_SETUP_ENCODING_AUTO = 0x6320;
inline constexpr unsigned IDS_SETUP_MAX_LINES = 0x6321;
inline constexpr unsigned IDS_SETUP_LINES_UNIT = 0x6322;
inline constexpr unsigned IDS_SETUP_KEEP_ROTATED = 0x6323;
inline constexpr unsigned IDS_SETUP_RESTORE_SESSION = 0x6324;
inline constexpr unsigned IDS_SETUP_BLINK_ON_FILTER = 0x6325;
inline constexpr unsigned IDS_FONT_SAMPLE = 0x6330; // what the font picker draws in each face
inline constexpr unsigned IDS_HIGHLIGHT_TITLE = 0x6380;        // the highlight rules dialog's caption
inline constexpr unsigned IDS_HIGHLIGHT_PICK_COLOUR = 0x6381;  // caption of its colour picker
inline constexpr unsigned IDS_HIGHLIGHT_RULES = 0x6382;        // the rule list's name
inline constexpr unsigned IDS_HIGHLIGHT_ADD = 0x6383;
inline constexpr unsigned IDS_HIGHLIGHT_REMOVE = 0x6384;
inline constexpr unsigned IDS_HIGHLIGHT_UP = 0x6385;
inline constexpr unsigned IDS_HIGHLIGHT_DOWN = 0x6386;
inline constexpr unsigned IDS_HIGHLIGHT_STARTING = 0x6387;     // adds the starting rules
inline constexpr unsigned IDS_HIGHLIGHT_PATTERN = 0x6388;      // field names, also their labels with ':'
inline constexpr unsigned IDS_HIGHLIGHT_KIND = 0x6389;
inline constexpr unsigned IDS_HIGHLIGHT_KIND_TEXT = 0x638A;
inline constexpr unsigned IDS_HIGHLIGHT_KIND_REGEX = 0x638B;
inline constexpr unsigned IDS_HIGHLIGHT_CASE = 0x638C;
inline constexpr unsigned IDS_HIGHLIGHT_TARGET = 0x638D;
inline constexpr unsigned IDS_HIGHLIGHT_TARGET_LINE = 0x638E;
inline constexpr unsigned IDS_HIGHLIGHT_TARGET_MATCH = 0x638F;
inline constexpr unsigned IDS_HIGHLIGHT_COLOUR = 0x6390;
inline constexpr unsigned IDS_HIGHLIGHT_PREVIEW = 0x6391;
inline constexpr unsigned IDS_HIGHLIGHT_OK = 0x6392;
inline constexpr unsigned IDS_HIGHLIGHT_CANCEL = 0x6393;
inline constexpr unsigned IDS_HIGHLIGHT_NEW_RULE = 0x6394;     // the pattern of an added rule
inline constexpr unsigned IDS_HIGHLIGHT_DISABLED = 0x6395;     // a broken rule in the list; %1 the rule
inline constexpr unsigned IDS_HIGHLIGHT_BAD_PATTERN = 0x6396;  // why it is off; %1 the reason
// tabbar/ from 0x6400
inline constexpr unsigned IDS_DOC_TABS = 0x6400;      // what assistive technology calls the tab bar
inline constexpr unsigned IDS_MORE_WINDOWS = 0x6401;  // the Window menu's entry after nine windows
inline constexpr unsigned IDS_SELECT_WINDOW = 0x6402; // the caption of the list of all windows
inline constexpr unsigned IDS_SELECT_WINDOW_LABEL = 0x6403;
inline constexpr unsigned IDS_TAB_NEW_DATA = 0x6404; // after a tab's freshness in its tool tip: data not yet seen
inline constexpr unsigned IDS_FRESH_FOLLOWING = 0x6410; // a window's freshness in words (CFreshnessWords)
inline constexpr unsigned IDS_FRESH_GREW = 0x6411;      // %1 how long ago
inline constexpr unsigned IDS_FRESH_WAITING = 0x6412;   // %1 since when (HH:mm)
inline constexpr unsigned IDS_FRESH_STOPPED = 0x6413;
inline constexpr unsigned IDS_AGE_SECONDS = 0x6414;     // %1 the number
inline constexpr unsigned IDS_AGE_MINUTES = 0x6415;
inline constexpr unsigned IDS_AGE_HOURS = 0x6416;
inline constexpr unsigned IDS_AGE_DAYS = 0x6417;
// tray/ from 0x6500
// tailview/
inline constexpr unsigned IDS_FILE_INFO = 0x6600;        // the file length in the status bar; %1 the bytes
inline constexpr unsigned IDS_FILE_MISSING = 0x6601;     // why a display is empty: no such file
inline constexpr unsigned IDS_FILE_NO_PERMISSION = 0x6602; // ... the file may not be read
inline constexpr unsigned IDS_FILE_NOT_REGULAR = 0x6603; // ... a folder, FIFO, device or socket
inline constexpr unsigned IDS_FILE_READ_ERROR = 0x6604;  // ... opened, but reading failed
inline constexpr unsigned IDS_FILE_LINK_LOOP = 0x6605;   // ... symbolic links that lead back to themselves
inline constexpr unsigned IDS_FIND_WRAPPED = 0x6680;   // a search went on from the top
inline constexpr unsigned IDS_FIND_NOT_FOUND = 0x6681; // the display does not hold the text
inline constexpr unsigned IDS_SAVE_AS_TITLE = 0x6690;      // the save dialog's caption
inline constexpr unsigned IDS_SAVE_OVER_FOLLOWED = 0x6691; // the target is the followed file; %1 the path
inline constexpr unsigned IDS_SAVE_FAILED = 0x6692;        // nothing was written; %1 the path, %2 why
// earlier parts of a file, tailview/ from 0x6780
inline constexpr unsigned IDS_MENU_VIEW = 0x6780;
inline constexpr unsigned IDS_EARLIER_ABOVE = 0x6781;    // the bar above a display; %1 how much of the file is above
inline constexpr unsigned IDS_EARLIER_ABOVE_TIP = 0x6782; // its tool tip
inline constexpr unsigned IDS_EARLIER_ALL = 0x6783;      // the bar's button that reads to the file's start
inline constexpr unsigned IDS_EARLIER_STOP = 0x6784;     // the bar's stop button
inline constexpr unsigned IDS_EARLIER_PROGRESS = 0x6785; // %1 read of %2
inline constexpr unsigned IDS_EARLIER_BOUND = 0x6786;    // reading stopped at the bound; %1 the bound, %2 what is above
inline constexpr unsigned IDS_EARLIER_REPLACED = 0x6787; // the file changed while it was read
inline constexpr unsigned IDS_EARLIER_FAILED = 0x6788;   // it could not be read
inline constexpr unsigned IDS_SIZE_MB = 0x6789;          // %1 megabytes (one decimal)
inline constexpr unsigned IDS_SIZE_KB = 0x678A;          // %1 kilobytes
inline constexpr unsigned IDS_SIZE_BYTES = 0x678B;       // %1 bytes
inline constexpr unsigned IDS_EARLIER_CAPPED = 0x678C;   // no earlier parts while lines are capped

// findall/ from 0x6740
inline constexpr unsigned IDS_MENU_EDIT = 0x6740;
inline constexpr unsigned IDS_FINDALL_TITLE = 0x6741;      // the panel's caption
inline constexpr unsigned IDS_FINDALL_TEXT = 0x6742;       // the search field's name
inline constexpr unsigned IDS_FINDALL_REGEX = 0x6743;
inline constexpr unsigned IDS_FINDALL_CASE = 0x6744;
inline constexpr unsigned IDS_FINDALL_LIVE = 0x6745;
inline constexpr unsigned IDS_FINDALL_START = 0x6746;
inline constexpr unsigned IDS_FINDALL_STOP = 0x6747;
inline constexpr unsigned IDS_FINDALL_RESULTS = 0x6748;    // the result list's name
inline constexpr unsigned IDS_FINDALL_WINDOW = 0x6749;     // a window's row; %1 its name, %2 its results
inline constexpr unsigned IDS_FINDALL_LINE = 0x674A;       // a result's accessible text; %1 line, %2 its text
inline constexpr unsigned IDS_FINDALL_PROGRESS = 0x674B;   // %1 results in %2 windows, searching
inline constexpr unsigned IDS_FINDALL_DONE = 0x674C;       // %1 results in %2 windows
inline constexpr unsigned IDS_FINDALL_STOPPED = 0x674D;    // %1 results in %2 windows, stopped
inline constexpr unsigned IDS_FINDALL_BAD_EXPRESSION = 0x674E; // %1 why
// sources/ from 0x6800 (0x6800 to 0x683F: commands and standard input)
inline constexpr unsigned IDS_SOURCE_STDIN = 0x6800;         // the title of a window on standard input
inline constexpr unsigned IDS_SOURCE_STDIN_N = 0x6801;       // ... of the N-th; %1 N
inline constexpr unsigned IDS_SOURCE_ENDED = 0x6802;         // a command ended; %1 its exit code
inline constexpr unsigned IDS_SOURCE_SIGNALLED = 0x6803;     // ... by a signal; %1 its number, %2 its name
inline constexpr unsigned IDS_SOURCE_FAILED = 0x6804;        // could not start; %1 why (the shell's message)
inline constexpr unsigned IDS_SOURCE_INPUT_ENDED = 0x6805;   // standard input reached its end
inline constexpr unsigned IDS_SOURCE_RESTARTING = 0x6806;    // %1 how the last run ended; it starts again
inline constexpr unsigned IDS_COMMAND_TITLE = 0x6810;        // the command dialog's caption
inline constexpr unsigned IDS_COMMAND_LINE = 0x6811;         // its command line field
inline constexpr unsigned IDS_COMMAND_MERGE_ERRORS = 0x6812; // its check box: error output into the display
inline constexpr unsigned IDS_COMMAND_RESTART = 0x6813;      // its check box: start again when it ends
// sources/ 0x6840 to 0x685F: files on other machines (ssh://)
inline constexpr unsigned IDS_SSH_RETRYING = 0x6840;    // the connection ended; %1 why, %2 when the next try comes
inline constexpr unsigned IDS_SSH_BAD_ADDRESS = 0x6841; // the text names no file on another machine; %1 which part is wrong
inline constexpr unsigned IDS_SSH_BAD_USER = 0x6842;
inline constexpr unsigned IDS_SSH_BAD_HOST = 0x6843;
inline constexpr unsigned IDS_SSH_BAD_PORT = 0x6844;
inline constexpr unsigned IDS_SSH_NO_PATH = 0x6845;
inline constexpr unsigned IDS_SSH_BAD_PATH = 0x6846;

// Framework commands
inline constexpr unsigned ID_FILE_OPEN = 57601;
inline constexpr unsigned ID_FILE_CLOSE = 57602;
inline constexpr unsigned ID_FILE_SAVE_AS = 57604;
inline constexpr unsigned ID_FILE_MRU_FILE1 = 57616;
inline constexpr unsigned ID_EDIT_COPY = 57634;
inline constexpr unsigned ID_EDIT_CUT = 57635;
inline constexpr unsigned ID_EDIT_PASTE = 57637;
inline constexpr unsigned ID_WINDOW_NEW = 57648;
inline constexpr unsigned ID_WINDOW_ARRANGE = 57649;
inline constexpr unsigned ID_WINDOW_CASCADE = 57650;
inline constexpr unsigned ID_WINDOW_TILE_HORZ = 57651;
inline constexpr unsigned ID_APP_ABOUT = 57664;
inline constexpr unsigned ID_APP_EXIT = 57665;
inline constexpr unsigned ID_NEXT_PANE = 57680;
inline constexpr unsigned ID_PREV_PANE = 57681;

// Program commands
inline constexpr unsigned ID_BOOKMARK_SET = 32771;
inline constexpr unsigned ID_BOOKMARK_PREV = 32772;
inline constexpr unsigned ID_BOOKMARK_DELETE = 32773;
inline constexpr unsigned ID_BOOKMARK_NEXT = 32774;
inline constexpr unsigned ID_CLEAR = 32780;
inline constexpr unsigned ID_SETUP = 32782;
inline constexpr unsigned ID_BOOKMARK_DELETEALL = 32784;
inline constexpr unsigned ID_START = 32786;
inline constexpr unsigned ID_STOP = 32787;
inline constexpr unsigned ID_ALWAYS_ON_TOP = 32789;
inline constexpr unsigned ID_FAVORITE_LIST = 32796;
inline constexpr unsigned ID_FAVORITE_ADD = 32797;
inline constexpr unsigned ID_CLEAR_ALL = 32798;
inline constexpr unsigned ID_MOVE_TO_TRAY = 32805;
inline constexpr unsigned ID_HIGHLIGHT_RULES = 32806;
inline constexpr unsigned ID_FIND_ALL = 32840; // shows the find-in-all-windows panel
inline constexpr unsigned ID_VIEW_EARLIER = 32860;     // reads the chunk of the file above the display
inline constexpr unsigned ID_VIEW_EARLIER_ALL = 32861; // reads the file above the display to its start
inline constexpr unsigned ID_FILE_OPEN_COMMAND = 32850; // follows the output of a command the user types

// Status bar panes and filter controls
inline constexpr unsigned ID_SEPARATOR = 0;
inline constexpr unsigned ID_PANE_FILEINFO = 130;
inline constexpr unsigned ID_PANE_FILTER_TEXT = 131;
inline constexpr unsigned ID_PANE_FILTER_CHECK = 132;
inline constexpr unsigned ID_PANE_FILTER_COUNT = 134;
inline constexpr unsigned ID_PANE_FILTER_MODE = 135;
inline constexpr unsigned ID_PANE_FRESHNESS = 137; // the active window's freshness in words
inline constexpr unsigned ID_INDICATOR_CAPS = 0xE701;
inline constexpr unsigned ID_INDICATOR_NUM = 0xE702;
inline constexpr unsigned ID_INDICATOR_SCRL = 0xE703;

// Timers
inline constexpr unsigned ID_TIMER_POLL = 2024;
