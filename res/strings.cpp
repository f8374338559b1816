/*
 * Keeps the program's user-visible texts in two compile-time tables keyed by numeric id: one for
 * general strings and one for menu item texts. Each table is checked for repeated ids by
 * static_assert. Each table becomes a hash map the first time its lookup function runs, and every
 * later lookup reads that map. The helpers below build on LoadResString: command strings are split
 * at their newlines into a prompt and a tool tip, and two message builders fill the table's %1 and
 * %2 placeholders.
 */
#include "res/strings.h"

#include "res/resource.h"
#include "res/version.h"

#include <QList>
#include <QStringView>

#include <cstddef>
#include <limits>
#include <unordered_map>

namespace {

// A text of the table and the id it is loaded by.
struct Entry {
    // The same id may appear in both tables (ID_FILE_OPEN does), since each table gets its own
    // map; within one table it must be unique.
    unsigned id;
    // A null-terminated UTF-16 literal with static storage; MakeMap copies it into a QString, so
    // the map does not point back into the table.
    const char16_t *text;
};

// The answer RepeatedId gives when no id repeats; the static_asserts below compare against it.
inline constexpr unsigned kNoRepeat = std::numeric_limits<unsigned>::max();

// The first id that two entries share; kNoRepeat when each id is there once.
// A map made from the entries would keep one of the two texts and drop the
// other without a word, so the tables below are checked while compiling.
template <std::size_t N> constexpr unsigned RepeatedId(const Entry (&entries)[N])
{
    // For N entries this makes N*(N-1)/2 comparisons, e.g. kMenuTexts' 20 entries give 190; called
    // from static_assert, it runs only while compiling.
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = i + 1; j < N; ++j)
            if (entries[i].id == entries[j].id)
                return entries[i].id;
    // Reached only when no pair matched.
    return kNoRepeat;
}

// Builds the run-time lookup map from a table; emplace would keep the first of two entries with
// one id, but the static_asserts rule that case out.
template <std::size_t N> std::unordered_map<unsigned, QString> MakeMap(const Entry (&entries)[N])
{
    std::unordered_map<unsigned, QString> map;
    for (const Entry &entry : entries)
        map.emplace(entry.id, QStringView(entry.text).toString());
    return map;
}

// Each u"" before a macro makes the concatenated literal UTF-16, so macro texts written as narrow
// literals join into one char16_t string. Texts of command ids hold a prompt, a newline and a tool
// tip, split by CommandPrompt and CommandToolTip; %1 and %2 are left for callers to fill with
// QString::arg.
constexpr Entry kStrings[] = {
    {IDR_MAINFRAME, u"" LUMVUE_APP_NAME " v" LUMVUE_VERSION},
    {IDR_KAVRIXTYPE, u"\nKavrix\nKavrix\n\n\nKavrix.Document\nKavrix.Document"},
    {IDS_APP_NAME, u"" LUMVUE_APP_NAME},
    {IDS_IDLE_MESSAGE, u" "},
    {IDS_OPEN_TITLE, u"Open"},
    {IDS_ALL_FILES_FILTER, u"All Files (*)"}, // every file: Linux names need no dot

    {ID_FILE_OPEN, u"기존 문서를 엽니다.\n열기"},
    {ID_BOOKMARK_SET, u"\n북마크 설정"},
    {ID_BOOKMARK_PREV, u"\n이전 북마크로 이동"},
    {ID_BOOKMARK_NEXT, u"\n다음 북마크로 이동"},
    {ID_BOOKMARK_DELETE, u"\n북마크 삭제"},
    {ID_BOOKMARK_DELETEALL, u"\n모든 북마크를 지운다."},
    {ID_START, u"\n시작"},
    {ID_STOP, u"\n중지"},
    {ID_CLEAR, u"\n화면을 지운다.(ESC)"},
    {ID_CLEAR_ALL, u"\n열린 모든 문서의 화면을 지운다."},
    {ID_FAVORITE_LIST, u"\n즐겨찾기 목록을 엽니다."},
    {ID_FAVORITE_ADD, u"\n즐겨찾기에 추가합니다."},
    {ID_ALWAYS_ON_TOP, u"\n항상 위에 보이게 합니다."},
    {ID_MOVE_TO_TRAY, u"\n트레이로 이동합니다."},

    {ID_PANE_FILEINFO, u"파일정보"},
    {ID_PANE_FILTER_TEXT, u"EDIT"},
    {ID_PANE_FILTER_CHECK, u"BUTTON"},
    {ID_PANE_FILTER_COUNT, u"SPIN EDIT"},
    {ID_PANE_FILTER_MODE, u"COMBOBOX"},
    {ID_PANE_FRESHNESS, u""}, // filled by the main window
    {ID_INDICATOR_CAPS, u"CAP"},
    {ID_INDICATOR_NUM, u"NUM"},
    {ID_INDICATOR_SCRL, u"SCRL"},

    // app/
    {IDS_ABOUT_TITLE, u"" LUMVUE_APP_NAME " 정보"},
    {IDS_ABOUT_VERSION, u"" LUMVUE_APP_NAME " Version " LUMVUE_VERSION},
    {IDS_ABOUT_COPYRIGHT, u"Copyright (C) " LUMVUE_ORGANIZATION},
    {IDS_ABOUT_OK, u"확인"},
    {IDS_OPEN_AMBIGUOUS,
     u"같은 이름으로 보이는 파일이 여러 개 있어 어느 파일인지 알 수 없습니다.\n%1"},
    {IDS_PATHS_REFUSED, u"다음 경로는 열지 않았습니다.\n%1"},
    {IDS_PATH_TOO_LONG, u"%1: 경로가 너무 깁니다 (%2바이트, 최대 %3바이트)"},
    {IDS_PATH_HAS_NUL, u"%1: 경로에 NUL 문자가 들어 있습니다"},
    {IDS_SETTINGS_SAVE_FAILED, u"설정을 저장하지 못했습니다.\n%1\n%2"},
    {IDS_SETTINGS_NOT_WRITABLE, u"설정 파일이나 그 폴더에 쓸 수 없습니다."},
    {IDS_SETTINGS_WRITE_FAILED, u"설정 파일을 쓰지 못했습니다. 디스크가 가득 찼을 수 있습니다."},

    // mainframe/
    {IDS_MENU_FILE, u"파일(&F)"},
    {IDS_MENU_BOOKMARK, u"북마크"},
    {IDS_MENU_WINDOW, u"창(&W)"},
    {IDS_MENU_HELP, u"도움말(&H)"},
    {IDS_MENU_RECENT_FILES, u"최근에 사용한 파일"},
    {IDS_MENU_WINDOW_NEXT, u"다음 창"},
    {IDS_MENU_WINDOW_PREV, u"이전 창"},
    {IDS_FILTER_MODE, u"필터 방식"},
    {IDS_FILTER_MODE_CONTAINS, u"포함"},
    {IDS_FILTER_MODE_REGEX, u"정규식"},
    {IDS_FILTER_MODE_NOT_CONTAINS, u"포함하지 않음"},
    {IDS_FILTER_TIP, u"필터: %1"},
    {IDS_FILTER_BAD_EXPRESSION, u"잘못된 정규식: %1"},
    {IDS_EXPRESSION_ERROR_AT, u"%1 (%2번째 글자)"},
    {IDS_EXPRESSION_ERROR_AT_END, u"%1 (식의 끝)"},
    {IDS_FILTER_CHECK, u"Filter :"},
    {IDS_FILTER_TEXT_NAME, u"Filter"},
    {IDS_FILTER_COUNT_NAME, u"Filter count"},
    {IDS_FILTER_PANE_FAILED,
     u"Pane index out of range\nor pane with same ID already exists in the status bar"},

    // favorites/
    {IDS_FAVORITE_ADD_TITLE, u"즐겨찾기 추가"},
    {IDS_FAVORITE_ADD_INTRO, u"자주 사용하는 파일을 즐겨찾기에 추가합니다."},
    {IDS_FAVORITE_NAME, u"이름 :"},
    {IDS_FAVORITE_PATH, u"경로 :"},
    {IDS_FAVORITE_ADD, u"추가"},
    {IDS_FAVORITE_CANCEL, u"취소"},
    {IDS_FAVORITE_NO_FILE, u"열려있는 파일이 없습니다."},
    {IDS_FAVORITE_EMPTY_NAME, u"이름이 비어 있습니다."},
    {IDS_FAVORITE_OPEN, u"열기"},
    {IDS_FAVORITE_DELETE, u"삭제"},

    // dialogs/
    {IDS_FIND_TITLE, u"Find"},
    {IDS_FIND_BUTTON, u"찾기"},
    {IDS_SETUP_TITLE, u"환경 설정"},
    {IDS_SETUP_OK, u"확인"},
    {IDS_SETUP_CANCEL, u"취소"},
    {IDS_SETUP_PERIOD, u"갱신 주기 :"},
    {IDS_SETUP_SECONDS, u"초"},
    {IDS_SETUP_BUFFER, u"Read Buffer Size :"},
    {IDS_SETUP_BYTES, u"Bytes"},
    {IDS_SETUP_FONT, u"폰트 :"},
    {IDS_SETUP_FONT_GROUP, u"폰트정보"},
    {IDS_SETUP_FONT_POINTS, u"폰트크기 :"},
    {IDS_SETUP_POINTS_UNIT, u"pt"},
    {IDS_SETUP_MSG_ON_WRAP, u"검색을 처음부터 다시 시작하면\n메세지창 띄우기"},
    {IDS_SETUP_WORD_WRAP, u"Word Wrap"},
    {IDS_SETUP_ENCODING, u"인코딩 :"},
    {IDS_SETUP_ENCODING_CP949, u"CP949"},
    {IDS_SETUP_ENCODING_UTF8, u"UTF-8"},
    {IDS_SETUP_ENCODING_AUTO, u"자동"},
    {IDS_SETUP_MAX_LINES, u"최대 줄 수 :"},
    {IDS_SETUP_LINES_UNIT, u"줄 (0: 무제한)"},
    {IDS_SETUP_KEEP_ROTATED, u"교체된 로그의 남은 줄 읽기"},
    {IDS_SETUP_RESTORE_SESSION, u"시작할 때 지난번 창 다시 열기"},
    {IDS_SETUP_BLINK_ON_FILTER, u"필터를 통과한 줄에만 트레이 깜빡이기"},
    {IDS_FONT_SAMPLE, u"abAB가나12"},
    {IDS_HIGHLIGHT_TITLE, u"강조 규칙"},
    {IDS_HIGHLIGHT_PICK_COLOUR, u"색 선택"},
    {IDS_HIGHLIGHT_RULES, u"규칙"},
    {IDS_HIGHLIGHT_ADD, u"추가"},
    {IDS_HIGHLIGHT_REMOVE, u"삭제"},
    {IDS_HIGHLIGHT_UP, u"위로"},
    {IDS_HIGHLIGHT_DOWN, u"아래로"},
    {IDS_HIGHLIGHT_STARTING, u"기본 규칙 추가"},
    {IDS_HIGHLIGHT_PATTERN, u"패턴"},
    {IDS_HIGHLIGHT_KIND, u"종류"},
    {IDS_HIGHLIGHT_KIND_TEXT, u"텍스트"},
    {IDS_HIGHLIGHT_KIND_REGEX, u"정규식"},
    {IDS_HIGHLIGHT_CASE, u"대/소문자 구분"},
    {IDS_HIGHLIGHT_TARGET, u"대상"},
    {IDS_HIGHLIGHT_TARGET_LINE, u"줄 배경"},
    {IDS_HIGHLIGHT_TARGET_MATCH, u"일치 글자색"},
    {IDS_HIGHLIGHT_COLOUR, u"색"},
    {IDS_HIGHLIGHT_PREVIEW, u"미리 보기"},
    {IDS_HIGHLIGHT_OK, u"확인"},
    {IDS_HIGHLIGHT_CANCEL, u"취소"},
    {IDS_HIGHLIGHT_NEW_RULE, u"새 규칙"},
    {IDS_HIGHLIGHT_DISABLED, u"⚠ %1 (사용 안 함)"},
    {IDS_HIGHLIGHT_BAD_PATTERN, u"잘못된 패턴: %1"},

    // tabbar/
    {IDS_DOC_TABS, u"문서 탭"},
    {IDS_MORE_WINDOWS, u"창 더 보기(&M)..."},
    {IDS_SELECT_WINDOW, u"창 선택"},
    {IDS_SELECT_WINDOW_LABEL, u"활성화할 창(&W):"},
    {IDS_TAB_NEW_DATA, u" · 새 데이터"},
    {IDS_FRESH_FOLLOWING, u"추적 중"},
    {IDS_FRESH_GREW, u"추적 중 · %1 전에 늘어남"},
    {IDS_FRESH_WAITING, u"%1부터 파일을 기다리는 중"},
    {IDS_FRESH_STOPPED, u"중지됨"},
    {IDS_AGE_SECONDS, u"%1초"},
    {IDS_AGE_MINUTES, u"%1분"},
    {IDS_AGE_HOURS, u"%1시간"},
    {IDS_AGE_DAYS, u"%1일"},

    // tray/

    // tailview/
    {IDS_FILE_INFO, u"%1 bytes"},
    {IDS_FILE_MISSING, u"파일 없음"},
    {IDS_FILE_NO_PERMISSION, u"권한 없음"},
    {IDS_FILE_NOT_REGULAR, u"일반 파일이 아님"},
    {IDS_FILE_READ_ERROR, u"읽기 오류"},
    {IDS_FILE_LINK_LOOP, u"링크 순환"},
    {IDS_FIND_WRAPPED, u"처음부터 다시 검색합니다."},
    {IDS_FIND_NOT_FOUND, u"찾는 검색어가 없습니다."},
    {IDS_SAVE_AS_TITLE, u"다른 이름으로 저장"},
    {IDS_SAVE_OVER_FOLLOWED, u"따라가는 파일 자체에는 저장할 수 없습니다.\n%1"},
    {IDS_SAVE_FAILED, u"저장하지 못했습니다.\n%1\n%2"},

    // findall/
    {ID_FILE_SAVE_AS, u"활성 창에 보이는 내용을 파일로 저장합니다.\n다른 이름으로 저장"},
    {ID_FIND_ALL, u"열린 모든 창에서 찾습니다.\n모든 창에서 찾기"},
    {IDS_MENU_EDIT, u"편집(&E)"},
    {IDS_FINDALL_TITLE, u"모든 창에서 찾기"},
    {IDS_FINDALL_TEXT, u"찾을 내용"},
    {IDS_FINDALL_REGEX, u"정규식"},
    {IDS_FINDALL_CASE, u"대/소문자 구분"},
    {IDS_FINDALL_LIVE, u"실시간"},
    {IDS_FINDALL_START, u"찾기"},
    {IDS_FINDALL_STOP, u"중지"},
    {IDS_FINDALL_RESULTS, u"찾은 결과"},
    {IDS_FINDALL_WINDOW, u"%1 (%2)"},
    {IDS_FINDALL_LINE, u"%1줄: %2"},
    {IDS_FINDALL_PROGRESS, u"%2개 창에서 %1개 찾음, 찾는 중..."},
    {IDS_FINDALL_DONE, u"%2개 창에서 %1개 찾음"},
    {IDS_FINDALL_STOPPED, u"%2개 창에서 %1개 찾음 (중지됨)"},
    {IDS_FINDALL_BAD_EXPRESSION, u"잘못된 정규식: %1"},

    // earlier parts of a file
    {ID_VIEW_EARLIER, u"파일의 앞부분을 더 읽어 위에 붙입니다.\n앞부분 더 읽기"},
    {ID_VIEW_EARLIER_ALL, u"파일의 처음까지 모두 읽어 위에 붙입니다.\n처음부터 모두 읽기"},
    {IDS_MENU_VIEW, u"보기(&V)"},
    {IDS_EARLIER_ABOVE, u"── 앞부분 %1 더 있음 ──"},
    {IDS_EARLIER_ABOVE_TIP, u"누르면 앞부분을 더 읽습니다 (맨 위에서 Ctrl+Home을 한 번 더 눌러도 됩니다)"},
    {IDS_EARLIER_ALL, u"처음부터 모두"},
    {IDS_EARLIER_STOP, u"중지 (Esc)"},
    {IDS_EARLIER_PROGRESS, u"앞부분 읽는 중: %1 / %2"},
    {IDS_EARLIER_BOUND, u"보이는 내용이 한도 %1에 닿아 더 읽지 않았습니다. 앞부분 %2 더 있음"},
    {IDS_EARLIER_REPLACED, u"읽는 동안 파일이 바뀌어 앞부분 읽기를 멈췄습니다."},
    {IDS_EARLIER_FAILED, u"앞부분을 읽지 못했습니다."},
    {IDS_SIZE_MB, u"%1 MB"},
    {IDS_SIZE_KB, u"%1 KB"},
    {IDS_SIZE_BYTES, u"%1바이트"},
    {IDS_EARLIER_CAPPED, u"줄 수 제한(MAXLINES)이 있는 창에서는 앞부분을 읽지 않습니다."},
    // sources/
    {ID_FILE_OPEN_COMMAND, u"명령을 실행하고 그 출력을 따라갑니다.\n명령 출력 열기"},
    {IDS_SOURCE_STDIN, u"표준 입력"},
    {IDS_SOURCE_STDIN_N, u"표준 입력 %1"},
    {IDS_SOURCE_ENDED, u"끝남 (종료 코드 %1)"},
    {IDS_SOURCE_SIGNALLED, u"끝남 (시그널 %1 %2)"},
    {IDS_SOURCE_FAILED, u"시작하지 못함: %1"},
    {IDS_SOURCE_INPUT_ENDED, u"입력 끝"},
    {IDS_SOURCE_RESTARTING, u"%1, 다시 시작함"},
    {IDS_COMMAND_TITLE, u"명령 출력 열기"},
    {IDS_COMMAND_LINE, u"명령(&C):"},
    {IDS_COMMAND_MERGE_ERRORS, u"표준 오류도 표시(&E)"},
    {IDS_COMMAND_RESTART, u"끝나면 다시 시작(&R)"},

    // sources/: files on other machines
    {IDS_SSH_RETRYING, u"%1 · %2에 다시 연결"},
    {IDS_SSH_BAD_ADDRESS, u"ssh:// 주소가 잘못됨: %1"},
    {IDS_SSH_BAD_USER, u"사용자 이름에는 영문자, 숫자, '.', '_', '-'만 쓸 수 있습니다"},
    {IDS_SSH_BAD_HOST, u"호스트는 영문자, 숫자, '.', '_', '-'로 된 이름이나 [IPv6 주소]여야 합니다"},
    {IDS_SSH_BAD_PORT, u"포트는 1에서 65535 사이의 수여야 합니다"},
    {IDS_SSH_NO_PATH, u"호스트 뒤에 파일 경로가 없습니다"},
    {IDS_SSH_BAD_PATH, u"경로에 NUL 바이트가 있거나 경로가 너무 깁니다"},
};

// Menu item texts of menus 128 and 129, by command.
constexpr Entry kMenuTexts[] = {
    {ID_FILE_OPEN, u"열기...\tCtrl+O(&O)"},
    {ID_FILE_OPEN_COMMAND, u"명령 출력 열기(&M)..."},
    {ID_FILE_CLOSE, u"닫기(&C)"},
    {ID_FILE_SAVE_AS, u"다른 이름으로 저장...\tCtrl+S(&A)"},
    {ID_FIND_ALL, u"모든 창에서 찾기...\tCtrl+Shift+F(&F)"},
    {ID_VIEW_EARLIER, u"앞부분 더 읽기(&E)"},
    {ID_VIEW_EARLIER_ALL, u"처음부터 모두 읽기(&A)"},
    {ID_SETUP, u"환경설정"},
    {ID_HIGHLIGHT_RULES, u"강조 규칙..."},
    {ID_APP_EXIT, u"끝내기(&X)"},
    {ID_APP_ABOUT, u"" LUMVUE_APP_NAME " 정보(&A)..."},
    {ID_BOOKMARK_SET, u"북마크 설정"},
    {ID_BOOKMARK_PREV, u"이전 북마크"},
    {ID_BOOKMARK_NEXT, u"다음 북마크"},
    {ID_BOOKMARK_DELETE, u"북마크 삭제"},
    {ID_BOOKMARK_DELETEALL, u"모든 북마크 삭제"},
    {ID_WINDOW_NEW, u"새 창(&N)"},
    {ID_WINDOW_CASCADE, u"계단식 배열(&C)"},
    {ID_WINDOW_TILE_HORZ, u"바둑판식 배열(&T)"},
    {ID_WINDOW_ARRANGE, u"아이콘 정렬(&A)"},
};

// Evaluated during compilation, so a duplicate added to either table stops the build with the
// message naming that table.
static_assert(RepeatedId(kStrings) == kNoRepeat, "two texts of the string table have the same id");
static_assert(RepeatedId(kMenuTexts) == kNoRepeat, "two menu item texts have the same command id");

} // namespace

// Returns a copy of the id's text from the general table, or a null QString for an unknown id;
// isNull() tells that apart from a text that is present but empty.
QString LoadResString(unsigned id)
{
    // Built on the first call only; C++ makes the initialisation of a function-local static
    // thread-safe, so concurrent first calls still build it once.
    static const std::unordered_map<unsigned, QString> strings = MakeMap(kStrings);
    auto it = strings.find(id);
    // Returned by value; QString shares its data implicitly, so this copy does not duplicate the
    // characters.
    return it == strings.end() ? QString() : it->second;
}

// Same lookup as LoadResString over the menu table; its map is separate, so ID_FILE_OPEN gives its
// menu label here and its prompt and tool-tip text there.
QString LoadMenuText(unsigned commandId)
{
    static const std::unordered_map<unsigned, QString> texts = MakeMap(kMenuTexts);
    auto it = texts.find(commandId);
    return it == texts.end() ? QString() : it->second;
}

// The part before the first newline. For ID_FILE_OPEN that is the sentence before \n; for
// ID_BOOKMARK_SET, whose text starts with \n, it is empty.
QString CommandPrompt(unsigned id)
{
    return LoadResString(id).section(QLatin1Char('\n'), 0, 0);
}

// The part between the first and second newline; a text with no newline has no second field, so
// its tool tip comes out empty. For ID_START, whose text is \n and one word, it is that word.
QString CommandToolTip(unsigned id)
{
    return LoadResString(id).section(QLatin1Char('\n'), 1, 1);
}

// Turns Qt's UTF-16 offset into a 1-based character position. Example: pattern "a", an emoji (two
// UTF-16 units), then "(" with offset 3: the first 3 units hold 2 characters, so the position
// given is 3.
QString ExpressionErrorText(const QString &reason, qsizetype offset, const QString &pattern)
{
    // A negative offset means no position, so the reason is shown alone.
    if (offset < 0)
        return reason;
    // An offset at or past the pattern's size points after the pattern, so the end is named
    // instead of a position; an empty pattern with offset 0 lands here too.
    if (offset >= pattern.size())
        return LoadResString(IDS_EXPRESSION_ERROR_AT_END).arg(reason);
    // Characters, as the user counts them, not UTF-16 units.
    return LoadResString(IDS_EXPRESSION_ERROR_AT).arg(reason).arg(QStringView(pattern).first(offset).toUcs4().size() + 1);
}

// The two-argument arg fills %1 and %2 in one pass, so a % sequence inside the file name is not
// replaced by the second text.
QString SaveFailedText(const QString &file, bool notWritable)
{
    return LoadResString(IDS_SETTINGS_SAVE_FAILED)
        .arg(file, LoadResString(notWritable ? IDS_SETTINGS_NOT_WRITABLE : IDS_SETTINGS_WRITE_FAILED));
}
