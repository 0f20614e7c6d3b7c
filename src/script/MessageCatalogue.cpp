// The catalogue table and its matcher. A message is matched piece by piece: the texts
// between its "%s"/"%d" must appear in order, and what lies between them are the values
// the English receives. A new message of the engine gets its line here.
#include "script/MessageCatalogue.h"

#include <cstdlib>

namespace velmora {

namespace {

// Translates the engine's Japanese messages into English for showing beside them. kCatalogue pairs
// each message, with printf conversions where values go, with its English. For each entry,
// englishForMessage splits the message at those conversions (piecesOf, conversionLength) and looks
// for the pieces in order in the given text (match). It keeps the entry whose literal pieces cover
// the most bytes, then writes the captured values into that entry's English in order (fill). The
// terminal switch is one process-wide flag: its first value comes from the locale variables, and
// setTerminalShowsEnglish can overwrite it. Entries are tried in table order.
const std::vector<TCatalogueEntry> kCatalogue = {
    // The HTTP tags and the save-data exchange.
    {"ドメインが見つからないか、不正なURLです", "the host was not found or the URL is wrong"},
    {"サーバとの通信に失敗しました", "sending to the server failed"},
    {"サーバからの受信に失敗しました", "receiving from the server failed"},
    {"%sパラメータで指定されたファイルが見つかりません。", "the file named by %s does not exist"},
    {"%sパラメータに対応する %sパラメータまたは %sパラメータがありません。", "%s has neither %s nor %s"},
    {"HTTP通信中のため、このリクエストは開始されません。",
     "a request is already running: this one is not started"},
    {"HTTP通信が中止されました。", "the HTTP request was cancelled"},
    {"サーバへの接続に失敗しました", "cannot connect to the server"},
    {"サーバとの通信中に問題が発生しました", "the exchange with the server failed"},
    {"情報取得中にサーバが不正な応答を返しました", "the server gave a wrong answer to the information request"},
    {"指定されたファイルが開けません", "the file cannot be opened"},
    {"アップロード中にサーバが不正な応答を返しました", "the server gave a wrong answer to the upload"},
    // The scenario parser.
    {"スクリプト内にラインタグを見つけましたが、タグ設定ファイルが見つからないため、無視されます。",
     "a line tag was found, but the game has no tag.ini to define it: the line is ignored"},
    {"スクリプト内にラインタグを見つけましたが、タグ設定ファイルに該当のタグの設定が見つからないか、不足して"
     "いるため、"
     "無視されます。",
     "a line tag was found, but tag.ini does not define it (or not all its arguments): the line is ignored"},
    {"elseif に対応する if が見つかりません。", "this [elseif] has no [if] before it"},
    {"else の次に elseif がきています。", "an [elseif] comes after the [else] of its [if]"},
    {"else に対応する if が見つかりません。", "this [else] has no [if] before it"},
    {"else の次に else がきています。", "a second [else] in one [if]"},
    {"/if に対応する if が見つかりません。", "this [/if] has no [if] to close"},
    {"/loop に対応する loop が見つかりません。", "this [/loop] has no [loop] to close"},
    {"&scpsupport modeパラメータが不正です。", "[&scpsupport]: the mode parameter is wrong"},
    {"未知のプリプロセッサ %s が見つかりました。無視されます。", "unknown directive %s: ignored"},
    {"文字コードとして正しくないバイトがあります。", "a byte here is not valid in the script's charset"},
    {"NUL バイトがあります。ここから後ろは読み込まれません。",
     "a NUL byte: the rest of the script is not read"},
    // The Lua bridge.
    {"includeの引数が不正です", "include: the argument must be a file name"},
    {"includeで対象のファイルが見つかりません", "include: the file does not exist"},
    {"debugの引数が不正です", "debug: the argument must be a text or a table of level, data and raw"},
    {"debugSkipの引数が不正です", "debugSkip: the argument must be a table"},
    {"debugSkipのターゲットを見つけられませんでした。lineパラメータまたはlabelパラメータを確認してください",
     "debugSkip: no block has that line or label; check line and label"},
    {"setHttpResponseの引数が不正です", "setHttpResponse: the argument must be a text"},
    {"convertEncodingの引数が不正です", "convertEncoding: the argument must be a table with a known to"},
    {"fileの引数が不正です", "file: the argument must be a file name"},
    {"指定されたファイルが見つかりません", "the file does not exist"},
    {"isFileExistsの引数が不正です", "isFileExists: the argument must be a file name"},
    {"setMagicPathの引数が不正です", "setMagicPath: the argument must be a table of name and path"},
    {"tagの引数が不正です", "tag: the argument must be a tag name or a table"},
    {"varの引数が不正です", "var: the argument must be a variable name"},
    {"setTagFilterの引数が不正です", "setTagFilter: the argument must be a table of functions"},
    {"setEventFilterの引数が不正です", "setEventFilter: the argument must be a function"},
    {"setLogFilterの引数が不正です", "setLogFilter: the argument must be a function"},
    {"setScriptStatusの引数が不正です", "setScriptStatus: the argument must be a number"},
    {"setScriptStackの引数が不正です", "setScriptStack: the argument must be a table"},
    {"getScriptBlockの引数が不正です。指定されたブロックは見つかりません",
     "getScriptBlock: no such block in the loaded scripts"},
    {"getScriptBlockの引数が不正です", "getScriptBlock: the argument must be a table"},
    {"loadFontCacheの引数が不正です", "restoreFontCache: the argument must be a folder name"},
    {"setEventHandlerの引数が不正です", "setEventHandler: the argument must be a table"},
    {"bindSurfaceの引数が不正です", "bindSurface: the argument must be an image name"},
    {"bindSurfaceAsyncの引数が不正です", "bindSurfaceAsync: the argument must be an image name"},
    {"unbindSurfaceの引数が不正です", "unbindSurface: the argument must be an image name"},
    {"loadPngCommentsの引数が不正です", "loadPngComments: the argument must be a file name"},
    {"isPushの引数が不正です", "isPush: the argument must be a key code"},
    {"isDownの引数が不正です", "isDown: the argument must be a key code"},
    {"isDownEdgeの引数が不正です", "isDownEdge: the argument must be a key code"},
    {"isUpEdgeの引数が不正です", "isUpEdge: the argument must be a key code"},
    {"isDecideの引数が不正です", "isDecide: the argument must be a key code"},
    {"setUseMultiTouchの引数が不正です", "setUseMultiTouch: the argument must be a number"},
    {"setUseTouchHoldの引数が不正です", "setUseTouchHold: the argument must be a boolean"},
    {"setFlickSensitivityの引数が不正です", "setFlickSensitivity: the argument must be a number"},
    {"overrideKeyの引数が不正です", "overrideKey: the argument must be a table with a key from 0 to 319"},
    {"callShellExecuteの引数が不正です", "callShellExecute: the argument must be a table"},
    {"writeClipboardの引数が不正です", "writeClipboard: the argument must be a text"},
    {"dumpMemoryStatusはVitaのみをサポートします", "dumpMemoryStatus does nothing on this platform"},
    {"指定されたfunctionが見つかりません", "the Lua function does not exist"},
    {"Luaの処理が%s命令を超えても終わらないため中断しました（無限ループの可能性があります）",
     "a Lua call ran past %s instructions and was stopped (an endless loop?)"},
    {"Luaの処理が%sミリ秒を超えても終わらないため中断しました（無限ループの可能性があります）",
     "a Lua call ran past %s milliseconds and was stopped (an endless loop?)"},
    // The engine core and the control tags.
    {"1フレームに%llu個のブロックを待ちなしで実行しました。続きは次のフレームで実行します。",
     "%llu blocks ran in one frame without a wait: the script goes on in the next frame"},
    {"書き込み先ファイルが作成できません。(%s)", "the file to write cannot be created (%s)"},
    {"ファイルのコピーに失敗しました。(%s)", "copying the file failed (%s)"},
    {"未知のタグ、または未定義のマクロです。", "unknown tag, or a macro that is not defined"},
    {"指定された場所は見つかりません。", "the script or label named here does not exist"},
    {"対応する終了タグ (/if, /loop) が見つかりません。ファイルの終わりへ進みます。",
     "this [if] or [loop] is never closed with [/if] or [/loop]: going on at the end of the file"},
    {"サブルーチンの呼び出しが深すぎます（上限 %d 段）。%s のラベル \"%s\" は呼び出されません。",
     "calls are nested too deeply (at most %d): %s, label \"%s\", is not called"},
    {"%s: 右クリックスクリプトに leave ラベルが見つかりません。",
     "%s: the right-click script has no label leave"},
    // The tag table.
    {"タグ \"%s\" は %s で登録済みです。%s の定義は使われません。",
     "tag \"%s\" is already registered by %s: the definition of %s is not used"},
    {"タグ \"%s\" (%s) はタグスキーマにありません。", "tag \"%s\" (%s) is not in the tag schema"},
    {"タグ \"%s\" は %s で登録されましたが、タグスキーマでは %s のタグです。",
     "tag \"%s\" was registered by %s, but the tag schema places it in %s"},
    // The save state.
    {"セーブデータの形式が不正です。", "the save state is not in a format this engine reads"},
    {"セーブデータのチャンク %s が見つかりません。", "chunk %s of the save state is missing"},
    {"セーブデータのチャンクが壊れています。", "a chunk of the save state is broken"},
    {"セーブデータのチャンク \"%s\" は読み込めません（未知のチャンク）。",
     "chunk \"%s\" of the save state is skipped: no part of the engine knows it"},
    {"セーブデータのチャンク \"%s\" は新しい版 %s です（読めるのは %s まで）。読み込みません。",
     "chunk \"%s\" of the save state has the newer version %s (this engine reads up to %s): skipped"},
    {"セーブデータのチャンク \"%s\": %s", "chunk \"%s\" of the save state: %s"},
    {"セーブデータ %s を書き込めません: %s", "cannot write the save file %s (the old file is kept): %s"},
    {"セーブデータ %s を読み込めません: %s", "cannot load the save file %s: %s"},
    {"セーブデータ %s は壊れています（%s）。前の版 %s を読み込みます。",
     "the save file %s is damaged (%s): loading its previous version %s"},
    {"セーブデータのファイル名が不正です: %s", "this save file name would leave the save folder: %s"},
    {"スクリプトの位置が読み込めません。", "the script position of the save cannot be read"},
    {"ロードデータを自己修復しました file:%s index:%d->%d",
     "the script changed since the save: the position in %s moved from block %d to %d"},
    {"ロードデータの自己修復に失敗しました file:%s index:%d",
     "the script changed since the save and the saved position in %s (block %d) is no longer there"},
    {"サウンドの記録がありません。", "the remembered sounds are missing"},
    {"変数が読み込めません。", "the variables cannot be read"},
    {"データがありません", "it holds no data"},
    {"レイヤーの記録が読み込めません。", "the layer records cannot be read"},
    {"レイヤーの記録が壊れています。", "the layer records are broken"},
    {"%s: ファイルが見つかりません。", "%s: file not found"},
    {"パラメータが不正です。", "wrong parameters"},
    {"不正なパラメータです。", "wrong parameters"},
    {"パラメータが不足しているか、間違っています。", "a parameter is missing or wrong"},
    {"roleパラメータが必要です。", "the parameter role is needed"},
    {"modeパラメータが不正です。", "the parameter mode is wrong"},
    {"ファイルが見つかりません。", "file not found"},
    {"書き込み先ファイルが作成できません。", "the file to write cannot be created"},
    {"ファイルに書き込めません。", "cannot write the file"},
    // The log itself.
    {"（1フレームのログが上限を超えたため、%d行を省略しました）",
     "(the log of one frame passed its limit: %d lines left out)"},
    {"（直前の行がさらに%d回繰り返されました）", "(the line above was repeated %d more times)"},
    {"（直前の%d行の並びが繰り返され、さらに%d行続きました）",
     "(the %d lines above repeated, and %d more lines of that run followed)"},
    {"このアドレスは開けません。", "this address cannot be opened"},
    {"保存先のファイル名が不正です。セーブデータの場所の中を指定してください。",
     "the file name to save to is wrong: name a file inside the save folder"},
    // The var tag.
    {"positionパラメータまたはlengthパラメータに負の値が設定されています。",
     "position or length is negative"},
    {"positionパラメータとlengthパラメータの合計が、sourceパラメータの長さを超えています。",
     "position plus length runs past the end of source"},
    {"変換元(source)の指定がありません。", "source is missing"},
    {"変換先文字コード(to)の指定がありません。", "the charset to convert to (to) is missing"},
    {"変換先文字コード(to)の指定が不正です。", "the charset to convert to (to) is wrong"},
    {"loadPngCommentsで対象のファイルが見つかりません", "loadPngComments: the file was not found"},
    {"loadPngCommentsで対象のファイルからコメントを読み込めません",
     "loadPngComments: cannot read the comments of the file"},
    // Input.
    {"left、top、hide、autohideのいずれかのパラメータが必要です。",
     "one of the parameters left, top, hide and autohide is needed"},
    {"leftとtopパラメータは両方必要です。", "left and top are needed together"},
    {"leftパラメータが不正です。", "the parameter left is wrong"},
    {"topパラメータが不正です。", "the parameter top is wrong"},
    {"autohideパラメータが不正です。", "the parameter autohide is wrong"},
    // Videos.
    {"指定されたファイルは見つかりません。", "the video file named here does not exist"},
    {"指定されたファイルは非対応形式です。", "the file named here is not a video the engine can play"},
    // Layers, tweens, animations and transitions.
    {"指定されたファイルは見つからないか、非対応形式です。",
     "the file named here does not exist or is not an image the engine reads"},
    {"指定されたレイヤーが見つかりません。", "no layer has this id"},
    {"指定されたアニメーションが見つかりません。", "no animation layer has this id"},
    {"このレイヤーにはサーフェイスがありません。", "this layer has no image"},
    {"このレイヤーはピクセル操作できません。", "the pixels of this layer cannot be edited"},
    {"このアニメーションレイヤーにはサーフェイスが含まれていないフレームがあります。",
     "a frame of this animation layer has no image"},
    {"このアニメーションレイヤーにはピクセル操作できないフレームがあります。",
     "the pixels of a frame of this animation layer cannot be edited"},
    {"この画像は別のレイヤーに economize=\"1\" で読み込まれているため、使用できません。",
     "this image was loaded by another layer with economize=\"1\" and cannot be used"},
    {"イージング \"%s\" はありません。linear で動かします。", "there is no easing \"%s\": using linear"},
    {"エクスターナルトランジション用のルール画像が読み込めません。",
     "the rule image of the transition cannot be loaded"},
    {"エクスターナルトランジション用のルール画像のフォーマットがグレースケールではありません。",
     "the rule image of the transition is not a greyscale image"},
    {"takessタグを実行せずにsavessタグが実行されました。", "[savess] ran before any [takess]"},
    // Start-up and developer boxes.
    {"起動エラー", "start-up error"},
    {"ウィンドウの生成に失敗しました。\nデスクトップ解像度が低すぎることが原因の可能性があります。",
     "the window could not be created; the desktop resolution may be too low"},
    {"デスクトップ解像度が不足しているため起動できません。", "the desktop resolution is too low to start"},
    {"起動スクリプトの読み込みに失敗しました。", "the boot script could not be loaded"},
    {"パックファイルパス: ", "pack file: "},
    {"パッチファイル状況: ", "patch volumes found: "},
    {"ホームディレクトリ: ", "game folder: "},
    {"セーブディレクトリ: ", "save folder: "},
    {"起動スクリプトパス: ", "boot script: "},
    {"デバッグ", "debug"},
    {"読み込み済みのスクリプトを全て破棄し、\n現在のスクリプトを再読み込みしました。\nスクリプトを編集した場"
     "合は、\n"
     "実行位置がずれることによって、\n異常な動作になることがあります。",
     "every loaded script was discarded and the current one loaded again; if you edited it, the "
     "position may have moved and the game may behave oddly"},
    {"このシナリオブロックは単体で一行に収まらないため無視されます。(%s)",
     "this text does not fit on one line of the message layer and is left out (%s)"},
    {"メッセージレイヤーがあふれました。(%s)",
     "the message layer is full; the text goes on after a click (%s)"},
    {"対になるfontタグが見つかりません。", "this [/font] has no [font] before it"},
    {"rubyタグは二重にできません。", "a [ruby] cannot be opened inside another [ruby]"},
    {"対になるrubyタグが見つかりません。", "this [/ruby] has no [ruby] before it"},
    {"linkタグに飛び先がありません。クリックしても何も起きません。",
     "this [link] has no target (file, label or handler): a click on it does nothing"},
    {"バックログの記録が読み込めません。", "the saved backlog cannot be read"},
    {"対になるlinkタグが見つかりません。", "this [/link] has no open [link] before it"},
    {"メッセージレイヤーが %s に変更されました。", "the current message layer is now %s"},
    {"対になるchgmsgタグが見つかりません。現在のメッセージレイヤーは %s です。",
     "this [/chgmsg] has no [chgmsg] before it; the current message layer is %s"},
    {"文字として読めないバイトを飛ばしました。", "bytes that form no character were skipped"},
    {"本文の改行と文字として読めないバイトは表示されません。",
     "line breaks and bytes that form no character in a ruby base are not shown"},
    {"ルビの改行と文字として読めないバイトは表示されません。",
     "line breaks and bytes that form no character in ruby text are not shown"},
    {"フォント %s (%d px) を開けません。", "the font %s (%d px) cannot be opened"},
    {"行分けの規則が循環したため、残りを次のページに送ります。",
     "the line-breaking rules went round in a circle; the rest goes to the next page"},
    {"クリック待ちグリフのレイヤー %s がありません。", "the click-wait glyph layer %s does not exist"},
    {"メッセージレイヤーの記録が読み込めません。", "the message layers' record cannot be read"},
};

// The result of trying one entry against one text. englishForMessage compares candidates by
// covered alone, so a longer message that also matches beats a shorter one inside it. For example,
// "%s: ファイルが見つかりません。" beats "ファイルが見つかりません。" on the same line.
struct TMatch {
  std::size_t covered = 0;  // bytes of the message's own text found
  // The texts that stood where the message has conversions, in the message's order; fill uses them
  // left to right.
  std::vector<std::string> values;
};

// Splits a message at its "%s" and "%d"; pieces.size() == placeholders + 1.
// The length of the printf conversion ("%s", "%d", "%u", "%llu", "%zu"...) at i, or 0.
std::size_t conversionLength(const std::string& message, std::size_t i) {
  // Both callers keep i below message.size(), so message[i] is in range; any byte but '%' starts
  // no conversion.
  if (message[i] != '%') return 0;
  // Any run of 'l' and 'z' length modifiers is skipped, so "%llu" and "%zu" are each read as one
  // conversion.
  std::size_t end = i + 1;
  while (end < message.size() && (message[end] == 'l' || message[end] == 'z')) ++end;
  // Only s, d and u end a conversion: "%s" gives 2, "%zu" gives 3 and "%llu" gives 4.
  if (end < message.size() && (message[end] == 's' || message[end] == 'd' || message[end] == 'u'))
    return end + 1 - i;
  // A '%' followed by a width, another letter or nothing, such as "%5d" or "%x", is no conversion;
  // it stays part of the literal text.
  return 0;
}

std::vector<std::string> piecesOf(const std::string& message) {
  // Starts with one empty piece. A message that begins with a conversion therefore has "" as its
  // first piece, and one that ends with a conversion has "" as its last.
  std::vector<std::string> pieces(1);
  for (std::size_t i = 0; i < message.size(); ++i) {
    const std::size_t length = conversionLength(message, i);
    if (length != 0) {
      // Each conversion closes the current piece, so two conversions side by side leave an empty
      // piece between them.
      pieces.emplace_back();
      // Skips the rest of the conversion; the loop's ++i then lands on the byte after it, so i=0
      // on "%llu" moves on to 4.
      i += length - 1;
    } else {
      // Copies byte by byte, so multi-byte UTF-8 characters pass through whole without being
      // decoded.
      pieces.back() += message[i];
    }
  }
  return pieces;
}

// The pieces in order in text; a leading value runs from the start of the text (after
// any indentation), a trailing one to its end.
bool match(const std::string& text, const std::vector<std::string>& pieces, TMatch& result) {
  // Only spaces count as indentation; a tab or any other byte starts the text.
  std::size_t at = text.find_first_not_of(' ');
  // An empty or all-space text matches no entry.
  if (at == std::string::npos) return false;
  std::size_t valueStart = at;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::string& piece = pieces[i];
    // An empty last piece pins the match to the end of text, so the trailing value takes the rest.
    // An empty earlier piece (leading, or between two conversions) matches at the current
    // position. A non-empty piece is its first occurrence at or after at, so text before a
    // non-empty first piece or after the last piece is ignored.
    std::size_t found = piece.empty() ? (i + 1 == pieces.size() ? text.size() : at) : text.find(piece, at);
    if (found == std::string::npos) return false;
    // The value is what lies between the end of the previous piece and the start of this one. For
    // example, pieces "" and ": ファイルが見つかりません。" against "a.png: ファイルが見つかりません。" give the one value
    // "a.png".
    if (i > 0) result.values.push_back(text.substr(valueStart, found - valueStart));
    at = found + piece.size();
    valueStart = at;
    // Counts literal bytes only, not value bytes, so the score measures how much of the message's
    // own text was found.
    result.covered += piece.size();
  }
  // A message made only of conversions would fit any text, so a match needs at least one literal
  // byte.
  return result.covered > 0;
}

// Finds the English's conversions with the same conversionLength as the message's. "%s", "%d" and
// "%llu" therefore each take the next value, whatever letter they end with.
std::string fill(const std::string& english, const std::vector<std::string>& values) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < english.size(); ++i) {
    const std::size_t length = conversionLength(english, i);
    if (length != 0) {
      // A conversion in the English with no value left gets "", and values beyond the English's
      // conversions are dropped.
      out += next < values.size() ? values[next++] : std::string();
      i += length - 1;
    } else {
      out += english[i];
    }
  }
  return out;
}

bool localeIsJapanese() {
  // Checked in this order, so LC_ALL overrides LC_MESSAGES, which overrides LANG; an unset or
  // empty variable is skipped.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // The first non-empty variable alone decides. "ja_JP.UTF-8" gives true, while "C" or
    // "en_US.UTF-8" gives false even when a later variable names Japanese.
    if (value && *value) return std::string(value).rfind("ja", 0) == 0;
  }
  // With none of the three set, the locale is not treated as Japanese, so the English is shown.
  return false;
}

// Holds the switch as a function-local static. It is made on the first call, which reads the
// environment once; later changes to the environment do not alter it.
bool& terminalEnglishSetting() {
  // A Japanese locale turns the English off by default; any other locale turns it on.
  static bool on = !localeIsJapanese();
  return on;
}

}  // namespace

// Returns the same table object on every call; it lives to the end of the program.
const std::vector<TCatalogueEntry>& messageCatalogue() {
  return kCatalogue;
}

std::string englishForMessage(const std::string& text) {
  // Stays nullptr until some entry matches. The empty bestMatch starts at covered 0, so any real
  // match beats it, since a match needs covered above 0.
  const TCatalogueEntry* best = nullptr;
  TMatch bestMatch;
  // Every call splits each entry's message again and tries it against text.
  for (const TCatalogueEntry& entry : kCatalogue) {
    TMatch candidate;
    // Strictly greater keeps the earlier table entry when two cover the same number of bytes.
    // candidate is moved from only when it wins and is built fresh for the next entry.
    if (match(text, piecesOf(entry.message), candidate) && candidate.covered > bestMatch.covered) {
      best = &entry;
      bestMatch = std::move(candidate);
    }
  }
  // The values go into the winning entry's English, not into its message.
  return best ? fill(best->english, bestMatch.values) : std::string();
}

// The first read fixes the locale default before any value is returned.
bool terminalShowsEnglish() {
  return terminalEnglishSetting();
}

void setTerminalShowsEnglish(bool on) {
  // Writes through the reference to the static. If this is the first access, the locale is read
  // first and then overwritten.
  terminalEnglishSetting() = on;
}

}  // namespace velmora
