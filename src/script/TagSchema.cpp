// The schema tables of the built-in tags and the var tag's functions, and the value
// checks by kind. Parameter lists follow what each handler reads; a parameter that a
// handler reads must be listed here, or the lint would call it unknown.
#include "script/TagSchema.h"

#include <cctype>

namespace velmora {

namespace {

using K = TagParamKind;

// Builds the schema of the built-in tags and of the var tag's functions once, and checks a
// parameter value against its kind. Small makers (req, opt, pick) fill TTagParam records, and
// shared parameter lists come from helper functions that join concatenates. One function per
// family returns its tags; buildTagSchema concatenates the families, then marks each tag that has
// a parameter named handler as taking open parameters. tagSchema and varFunctionSchema keep the
// built tables in function-local statics, and the find functions scan them by exact name.
// tagParamValueFits lets any "$" value through and tests integers, decimals, colours and choices
// by form only.
TTagParam req(const char* name, K kind) {
  return TTagParam{name, kind, true, "", ""};
}
// An optional parameter with no choice list. defaultValue holds either a literal such as "0" or a
// description such as "the current script"; it is not parsed here.
TTagParam opt(const char* name, K kind, const char* defaultValue = "") {
  return TTagParam{name, kind, false, defaultValue, ""};
}
// Choices are separated by bars and matched whole by isChoice. required is false unless given, as
// in pick("command", "copy|delete|clear_cache", "", true).
TTagParam pick(const char* name, const char* choices, const char* defaultValue = "", bool required = false) {
  return TTagParam{name, K::CHOICE, required, defaultValue, choices};
}

using Params = std::vector<TTagParam>;

// first is taken by value, so the shared lists passed in (handlerParams, displayPropertyParams)
// stay unchanged; second's entries follow first's in the result.
Params join(Params first, const Params& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// What runs when an event fires: a jump (or a call with "call") to file and label, or
// a Lua handler.
const Params& handlerParams() {
  // Built once on the first call and returned by reference; join copies it, so each tag that
  // extends it holds its own list. Its handler entry is what buildTagSchema looks for when it
  // marks a tag as taking open parameters.
  static const Params params = {opt("file", K::SCRIPT, "the current script"), opt("label", K::LABEL),
                                opt("call", K::FLAG, "0"), opt("handler", K::TEXT)};
  return params;
}

// Built once, like handlerParams; lyprop appends these after its own parameters. Numeric
// properties go through the decimal check, and layermode is the only choice among them.
const Params& displayPropertyParams() {
  static const Params params = {
      opt("left", K::NUMBER),    opt("top", K::NUMBER),     opt("alpha", K::NUMBER),
      opt("anchorx", K::NUMBER), opt("anchory", K::NUMBER), opt("rotate", K::NUMBER),
      opt("xscale", K::NUMBER),  opt("yscale", K::NUMBER),  opt("reversex", K::FLAG),
      opt("reversey", K::FLAG),  opt("clip", K::LIST),      pick("layermode", "normal|add|screen|multiply"),
      opt("negative", K::FLAG),  opt("grayscale", K::FLAG), opt("colormultiply", K::COLOR),
      opt("visible", K::FLAG),
  };
  return params;
}

// The same six event names as kLayerEvents in eventTags, joined with '|' to form lyevent's type
// choice.
const char* const kLayerEventTypes = "click|rollover|rollout|dragin|drag|dragout";

// Each entry gives name, family, description and parameters, and a few end with a further true.
// estimate is an EXPRESSION, a kind that tagParamValueFits passes without a test.
std::vector<TTagSchema> controlTags() {
  return {
      {"jump",
       "control",
       "Continues at a label of a script (the current one when file is left out).",
       {opt("file", K::SCRIPT, "the current script"), opt("label", K::LABEL, "the start of the file")}},
      {"call",
       "control",
       "Calls a label of a script as a subroutine; return comes back after the tag.",
       {opt("file", K::SCRIPT, "the current script"), opt("label", K::LABEL, "the start of the file")}},
      {"return", "control", "Returns from a call or macro; at the top level the game ends.", {}},
      {"exit", "control", "Ends the game.", {}},
      {"if",
       "control",
       "Runs the lines up to elseif, else or /if when estimate is not 0 (write it with $).",
       {req("estimate", K::EXPRESSION)}},
      {"elseif",
       "control",
       "Another condition of an if, tried when the ones before were 0.",
       {req("estimate", K::EXPRESSION)}},
      {"loop",
       "control",
       "Repeats the lines up to /loop while estimate is not 0 (write it with $).",
       {req("estimate", K::EXPRESSION)}},
      {"stop", "control", "Stops at the end of a page until the player clicks.", {}},
      {"wait",
       "control",
       "Waits for a time, a sound, a video or the text; input=1 lets a click end the wait.",
       {opt("time", K::INTEGER, "0"), pick("input", "0|1|2", "0"), opt("se", K::TEXT), opt("video", K::TEXT),
        pick("scenario", "0|1|2", "0")}},
      {"tag",
       "control",
       "Runs the tag written in data as name,param,value,... at once.",
       {req("data", K::LIST)}},
      {"macroadd",
       "control",
       "Adds a script whose labels can be used as tags (macros).",
       {req("file", K::SCRIPT)}},
      {"macrodel", "control", "Removes a script added with macroadd.", {req("file", K::SCRIPT)}},
      {"callnative",
       "control",
       "Calls a function of a native library with one text; the answer goes to result.",
       {req("module", K::TEXT), req("method", K::TEXT), opt("param", K::TEXT), opt("result", K::VARIABLE)}},
      {"calllua",
       "control",
       "Calls a global Lua function (a dotted name reaches into tables) with the engine object and all "
       "parameters of the tag as a table.",
       {req("function", K::TEXT)},
       true},
      {"lua",
       "control",
       "Lua code up to [/lua]; it runs when the script file is loaded.",
       {opt("script", K::TEXT)},
       true},
      {"statusbar", "control", "A feature of other platforms; does nothing here.", {}, true},
      {"vibrate", "control", "A feature of other platforms; does nothing here.", {}, true},
      {"purchase", "control", "A feature of other platforms; does nothing here.", {}, true},
      {"trophy", "control", "A feature of other platforms; does nothing here.", {}, true},
  };
}

// The family string, not the function that holds a tag, sets the tag's family: keyconfig and mouse
// are "input" and var is "variable", though they sit here. debug's mode and level are choices with
// neither a default nor a requirement, so leaving them out passes.
std::vector<TTagSchema> systemTags() {
  return {
      {"debug",
       "system",
       "Sets the log: mode 0 off, 1 terminal, 2 debugger; level 1 errors to 3 every tag.",
       {pick("mode", "0|1|2"), pick("level", "0|1|2|3"), opt("server", K::INTEGER),
        opt("server_root", K::TEXT)}},
      {"debugprint",
       "system",
       "Writes data to the log at the given level.",
       {opt("level", K::INTEGER, "0"), opt("data", K::TEXT)}},
      {"debugreload",
       "system",
       "Reloads every script from its file (for editing while the game runs).",
       {opt("dialog", K::FLAG, "1")}},
      {"caption", "system", "Sets the window title.", {opt("data", K::TEXT)}},
      {"openbrowser", "system", "Opens an address in the user's browser.", {req("url", K::TEXT)}},
      {"file",
       "system",
       "Copies a game file to the disk, deletes a file or clears the archive cache.",
       {pick("command", "copy|delete|clear_cache", "", true), opt("src", K::FILE), opt("dst", K::TEXT),
        opt("target", K::TEXT)}},
      {"reset", "system", "Saves the global data and starts the game again from the boot script.", {}},
      {"keyconfig",
       "input",
       "Sets the key codes of a key role (keys: decimal codes separated by commas).",
       {req("role", K::INTEGER), opt("keys", K::LIST)}},
      {"mouse",
       "input",
       "Moves, hides or auto-hides the mouse cursor.",
       {opt("left", K::INTEGER), opt("top", K::INTEGER), opt("hide", K::FLAG), opt("autohide", K::INTEGER)}},
      {"var",
       "variable",
       "Sets the variable name to data, or runs the function named by system (see the var functions).",
       {opt("name", K::VARIABLE), opt("data", K::TEXT), opt("system", K::TEXT)},
       true},
  };
}

// allow defaults to "1" on several tags, so the schema records a bare [skip] or [hide] as
// allowing. autosave's allow has no default and is required.
std::vector<TTagSchema> modeTags() {
  return {
      {"automode",
       "mode",
       "Allows automatic reading and sets how it stops.",
       {opt("allow", K::FLAG, "1"), opt("layer", K::LAYER), opt("stopbyclick", K::FLAG),
        opt("stopbystop", K::FLAG), opt("syncse", K::LIST)}},
      {"skip",
       "mode",
       "Allows skipping, and skipping of unread text.",
       {opt("allow", K::FLAG, "1"), opt("unread", K::FLAG)}},
      {"alreadyread", "mode", "Switches the tracking of read text on or off.", {opt("mode", K::FLAG, "1")}},
      {"hide",
       "mode",
       "Allows hiding the message windows and names the layers hidden with them.",
       {opt("allow", K::FLAG, "1"), opt("window", K::LIST)}},
      {"rclick",
       "mode",
       "Allows the right-click script and names it.",
       {opt("allow", K::FLAG, "1"), opt("file", K::SCRIPT, "rclick.iet")}},
      {"avoid",
       "mode",
       "Sets the picture the avoid key shows over the game, and what window buttons do then.",
       {opt("file", K::IMAGE), pick("windowbutton", "0|1|2", "0")}},
      {"autosave",
       "mode",
       "Sets the autosave mode: 0 off, 1 on close, 2 also at every click wait.",
       {pick("allow", "0|1|2", "", true)}},
      {"exec",
       "mode",
       "Runs a player command: full screen, minimise, automode, skip, hide, backlog, rclick.",
       {pick("command", "rclick|automode|skip|hide|backlog|fullscreen|minimize", "", true),
        opt("mode", K::FLAG)}},
  };
}

// lyprop and lytween join their own parameters with shared lists. lytween takes handlerParams, so
// buildTagSchema later marks it open. slider and uidel take id as plain text, not as a layer id,
// and slider requires every parameter except width and height.
std::vector<TTagSchema> layerTags() {
  return {
      {"lyc",
       "layer",
       "Creates an image layer on the back page (shown after flip or trans); a plain colour without file.",
       {req("id", K::LAYER), opt("file", K::IMAGE), opt("width", K::INTEGER), opt("height", K::INTEGER),
        opt("color", K::COLOR), opt("mask", K::IMAGE)}},
      {"lydel", "layer", "Deletes a layer and the layers under it.", {req("id", K::LAYER)}},
      {"animedel",
       "layer",
       "Deletes a layer and the layers under it (the same as lydel).",
       {req("id", K::LAYER)}},
      {"lyrename",
       "layer",
       "Moves a layer and the layers under it to another id.",
       {req("id", K::LAYER), req("to", K::LAYER)}},
      {"lyprop", "layer", "Sets display properties of a layer's back page (shown after flip or trans).",
       join({req("id", K::LAYER), opt("clickablethreshold", K::INTEGER, "0"), opt("draggable", K::FLAG),
             opt("dragarea", K::LIST), pick("intermediate_render", "0|1|2"),
             opt("intermediate_render_mask", K::IMAGE)},
            displayPropertyParams())},
      {"lysave",
       "layer",
       "Saves a layer's image as PNG under the save folder.",
       {req("id", K::LAYER), req("file", K::TEXT)}},
      {"lyedit",
       "layer",
       "Edits the pixels of a layer's image.",
       {req("id", K::LAYER), pick("mode", "negative|gray|sepia|add|multiply|blend", "", true),
        opt("color", K::COLOR), opt("file", K::IMAGE), opt("left", K::INTEGER, "0"),
        opt("top", K::INTEGER, "0")}},
      {"slider",
       "layer",
       "Creates a slider that writes its value to a variable while it is dragged.",
       {req("id", K::TEXT), req("x", K::INTEGER), req("y", K::INTEGER), opt("width", K::INTEGER),
        opt("height", K::INTEGER), req("background_path", K::IMAGE), req("controller_path", K::IMAGE),
        req("var_min", K::INTEGER), req("var_max", K::INTEGER), req("var_name", K::VARIABLE),
        req("onslide", K::VARIABLE)}},
      {"uidel", "layer", "Deletes a slider.", {req("id", K::TEXT)}},
      {"lytween", "layer", "Animates one property of a layer from one value to another over a time.",
       join({req("id", K::LAYER), pick("param", "left|top|alpha|xscale|yscale|rotate", "", true),
             opt("from", K::NUMBER, "0"), opt("to", K::NUMBER, "0"), opt("time", K::INTEGER, "0"),
             opt("msec", K::INTEGER), opt("delay", K::INTEGER, "0"), opt("ease", K::TEXT, "linear"),
             opt("loop", K::INTEGER, "0"), opt("repeat", K::INTEGER), opt("yoyo", K::INTEGER, "0"),
             opt("loopdelay", K::INTEGER, "0"), opt("sync", K::FLAG, "0"), opt("delete", K::FLAG, "0")},
            handlerParams())},
      {"lytweendel",
       "layer",
       "Ends the tweens of a layer at once, at their end values.",
       {req("id", K::LAYER)}},
      {"tweenset", "layer", "Starts a sequence: the lytweens up to /tweenset run one after another.", {}},
      {"/tweenset", "layer", "Ends a tween sequence and starts it.", {}},
      {"anime",
       "animation",
       "Builds an animation layer frame by frame: mode init, add frames, end.",
       {pick("mode", "init|add|end", "", true), req("id", K::LAYER), opt("file", K::IMAGE),
        opt("mask", K::IMAGE), opt("time", K::INTEGER), opt("loop", K::INTEGER)}},
      {"flip",
       "transition",
       "Shows the back page at once: everything drawn since the last flip or trans.",
       {}},
      {"trans",
       "transition",
       "Shows the back page through a transition: 0 at once, 1 cross-fade, 2 rule image.",
       {pick("type", "0|1|2", "0"), opt("time", K::INTEGER, "0"), opt("rule", K::IMAGE),
        opt("vague", K::INTEGER, "0"), pick("input", "0|1|2", "1")}},
      {"takess", "transition", "Takes a screenshot (for savess).", {}},
      {"savess",
       "transition",
       "Writes the last screenshot, scaled, as PNG under the save folder.",
       {req("file", K::TEXT), opt("width", K::INTEGER, "the screen width"),
        opt("height", K::INTEGER, "the screen height")}},
  };
}

// Mostly built by loops: 6 layer events and 11 engine events each give a seton and a delon tag,
// ten more are added one by one, 44 tags in all.
std::vector<TTagSchema> eventTags() {
  std::vector<TTagSchema> tags;
  static const char* const kLayerEvents[][2] = {
      {"click", "the layer is clicked"},
      {"rollover", "the pointer enters the layer"},
      {"rollout", "the pointer leaves the layer"},
      {"dragin", "a drag of the layer starts"},
      {"drag", "the layer is dragged"},
      {"dragout", "a drag of the layer ends"},
  };
  for (const auto& event : kLayerEvents) {
    // For "click" the loop makes setonclick, described as "Sets what runs when the layer is
    // clicked.", and delonclick.
    const std::string type = event[0];
    // Layer events need the layer id, placed before the shared handler parameters.
    Params params = join({req("id", K::LAYER)}, handlerParams());
    // Only these two events take penetration, which defaults to "0".
    if (type == "click" || type == "rollover") params.push_back(opt("penetration", K::FLAG, "0"));
    // The first literal is wrapped in std::string because two C strings cannot be joined with +.
    tags.push_back({"seton" + type, "event", std::string("Sets what runs when ") + event[1] + ".", params});
    tags.push_back({"delon" + type,
                    "event",
                    std::string("Removes what runs when ") + event[1] + ".",
                    {req("id", K::LAYER)}});
  }
  // Engine events name no layer, so seton takes only the handler parameters and delon takes none
  // at all.
  static const char* const kEngineEvents[][2] = {
      {"automodein", "automatic reading starts"},
      {"automodeout", "automatic reading ends"},
      {"commandskipin", "skipping starts"},
      {"commandskipout", "skipping ends"},
      {"controlskipin", "skipping with the key starts"},
      {"controlskipout", "skipping with the key ends"},
      {"hidein", "the message windows are hidden"},
      {"hideout", "the message windows come back"},
      {"backlogin", "the backlog opens"},
      {"backlogout", "the backlog closes"},
      {"dirchg", "the screen direction changes"},
  };
  for (const auto& event : kEngineEvents) {
    const std::string type = event[0];
    tags.push_back(
        {"seton" + type, "event", std::string("Sets what runs when ") + event[1] + ".", handlerParams()});
    tags.push_back({"delon" + type, "event", std::string("Removes what runs when ") + event[1] + ".", {}});
  }
  // key is required on both setonpush and delonpush; keyrepeat is given only to setonpush.
  const Params push = {req("key", K::INTEGER), opt("keyrepeat", K::FLAG, "0")};
  tags.push_back({"setonpush", "event", "Sets what runs when a key is pressed while the game waits.",
                  join(push, handlerParams())});
  tags.push_back(
      {"delonpush", "event", "Removes what runs when a key is pressed.", {req("key", K::INTEGER)}});
  // A video finish is tied to a layer, so id is required here; for sounds it is optional.
  tags.push_back({"setonvideofinish", "event", "Sets what runs when the video of a layer ends.",
                  join({req("id", K::LAYER)}, handlerParams())});
  tags.push_back(
      {"delonvideofinish", "event", "Removes what runs when a video ends.", {req("id", K::LAYER)}});
  // id is optional plain text, the same kind as the effect channel id of seplay.
  tags.push_back({"setonsoundfinish", "event",
                  "Sets what runs when a sound ends (the default channel without id).",
                  join({opt("id", K::TEXT)}, handlerParams())});
  tags.push_back({"delonsoundfinish", "event", "Removes what runs when a sound ends.", {opt("id", K::TEXT)}});
  // button is an optional whole number on both the set and the remove tag.
  tags.push_back({"setonwindowbutton", "event",
                  "Sets what runs when a window button (close, maximise...) is pressed; without button, any.",
                  join({opt("button", K::INTEGER)}, handlerParams())});
  tags.push_back({"delonwindowbutton",
                  "event",
                  "Removes what runs when a window button is pressed.",
                  {opt("button", K::INTEGER)}});
  // type takes the names in kLayerEventTypes and mode one of four words. Both are required
  // choices, so a missing or misspelt value fails the check, while a "$" value passes.
  tags.push_back(
      {"lyevent", "event", "Installs, removes, enables or disables a layer's event handler.",
       join({req("id", K::LAYER), pick("type", kLayerEventTypes, "", true),
             pick("mode", "init|reset|enable|disable", "", true), opt("penetration", K::FLAG, "0")},
            handlerParams())});
  // lydrag takes only the layer id and has no handler, so it keeps a closed list.
  tags.push_back({"lydrag",
                  "event",
                  "Starts dragging a layer at once, as if it had been pressed.",
                  {req("id", K::LAYER)}});
  return tags;
}

// The font property's parameters, as "font" and "fontdefault" read them.
Params fontParams() {
  // Built fresh on each call rather than kept static; font extends its own copy with stack, and
  // fontdefault takes the list as it is.
  Params params;
  for (const char* name : {"left", "top", "width", "height", "entireanchorx", "entireanchory", "entirerotate",
                           "rotate", "spacetop", "spacemiddle", "spacebottom", "kerning", "rubykerning",
                           "entirealpha", "alpha", "entirexscale", "entireyscale", "xscale", "yscale"})
    params.push_back(opt(name, K::NUMBER));
  // Sizes are whole numbers: "12" passes and "12.5" fails.
  for (const char* name : {"size", "rubysize"}) params.push_back(opt(name, K::INTEGER));
  // Colours need 6 or 8 hex digits, with an optional 0x.
  for (const char* name : {"color", "shadowcolor", "outlinecolor"}) params.push_back(opt(name, K::COLOR));
  // A face may be a font file, a pre-rendered face or an installed one, so it is not checked as a file.
  for (const char* name : {"face", "rubyface"}) params.push_back(opt(name, K::TEXT));
  // These switches are checked as whole numbers, not as flags, so "2" passes and "yes" fails.
  for (const char* name : {"anchorcenter", "visible", "vertical", "hung"})
    params.push_back(opt(name, K::INTEGER));
  params.push_back(opt("layermode", K::TEXT));
  params.push_back(opt("align", K::TEXT));
  // style is a list, and its pieces are not checked.
  params.push_back(opt("style", K::LIST));
  return params;
}

// Names such as "@" and "/font" are matched as exact text, so each closing tag is an entry of its
// own.
std::vector<TTagSchema> textTags() {
  return {
      {"print",
       "text",
       "Prints text into the current message layer (what plain scenario text becomes).",
       {opt("data", K::TEXT)}},
      {"rt", "text", "Starts a new line.", {opt("omitblankline", K::FLAG, "0")}},
      {"rp", "text", "Ends the page: the text goes (through the \"out\" tweens).", {opt("backlog", K::FLAG)}},
      {"@", "text", "Starts the appearance tweens of the new text and waits for a click.", {}},
      {"scein", "text", "Runs the \"show\" tweens over the whole text.", {}},
      {"sceout", "text", "Runs the \"hide\" tweens over the whole text.", {}},
      {"fontdefault", "text", "Changes the default font of new message layers and of fontinit.",
       fontParams()},
      {"fontinit", "text", "Returns the current message layer to the default font.", {}},
      {"font", "text", "Changes the font of the text that follows (pushed unless stack=0).",
       join(fontParams(), {opt("stack", K::FLAG, "1")})},
      {"/font", "text", "Returns to the font before the last font tag.", {}},
      {"scetween",
       "text",
       "Empties (mode=init) or extends (mode=add) a list of per-character text tweens.",
       {opt("mode", K::TEXT), opt("type", K::TEXT), opt("param", K::TEXT), opt("ease", K::TEXT),
        opt("diff", K::NUMBER), opt("delay", K::INTEGER, "0"), opt("time", K::INTEGER),
        opt("msec", K::INTEGER), opt("randomdelay", K::FLAG)}},
      {"prohibit",
       "text",
       "Sets the characters that may not begin (head) or end (foot) a line; empty restores the defaults.",
       {opt("head", K::TEXT), opt("foot", K::TEXT)}},
      {"indent",
       "text",
       "Sets the opening and closing characters that indent the lines between them.",
       {opt("pair", K::TEXT), opt("nest", K::FLAG, "0"), opt("range", K::INTEGER, "0")}},
      {"wordparts", "text", "Sets the characters that form unbreakable words.", {opt("parts", K::TEXT)}},
      {"ruby", "text", "Starts a base text that gets the ruby text above it.", {opt("text", K::TEXT)}},
      {"/ruby", "text", "Ends the ruby base text and places it as one unit.", {}},
      {"chgmsg",
       "text",
       "Makes another message layer current (pushing the current one unless stack=0).",
       {opt("id", K::TEXT), opt("stack", K::FLAG, "1"), opt("layered", K::FLAG)}},
      {"/chgmsg", "text", "Returns to the message layer before the last chgmsg.", {}},
      {"glyph",
       "text",
       "Sets the click-wait glyph layers of the current message layer and where they show.",
       {opt("layer", K::LAYER), opt("left", K::INTEGER), opt("top", K::INTEGER), opt("rplayer", K::LAYER),
        opt("rpleft", K::INTEGER), opt("rptop", K::INTEGER), opt("homing", K::FLAG)}},
  };
}

// What the music and effect tags load and how they start.
Params soundStartParams() {
  // Returned by value, so music and effect each extend a copy.
  return {opt("file", K::SOUND), opt("buffer", K::INTEGER, "0"), opt("gain", K::INTEGER),
          opt("pan", K::INTEGER), opt("time", K::INTEGER, "0")};
}

// link lists handler directly rather than through handlerParams, yet buildTagSchema still marks it
// open because it checks the parameter's name.
std::vector<TTagSchema> backlogTags() {
  return {
      {"link",
       "backlog",
       "Starts a link in the message text: a click (or Enter on the focused link) jumps, calls or runs a "
       "handler.",
       {opt("file", K::SCRIPT), opt("label", K::LABEL), opt("call", K::FLAG, "0"), opt("handler", K::TEXT)}},
      {"/link", "backlog", "Ends the link started by the last link tag.", {}},
      {"linkreset", "backlog", "Makes the links of the current message layer react again.", {}},
      {"linkenable", "backlog", "Makes the links of the current message layer react again (as linkreset).", {}},
      {"linkdisable", "backlog", "Stops the links of the current message layer reacting.", {}},
      {"backloglayer",
       "backlog",
       "Sets up the backlog (its message layer, writing, fonts, margins) and reads its state into variables.",
       {opt("id", K::TEXT, "backlog"), opt("write", K::FLAG), opt("includefont", K::FLAG), opt("clear", K::FLAG),
        opt("get_page_size", K::VARIABLE), opt("get_displayed_page_min", K::VARIABLE),
        opt("get_displayed_page_max", K::VARIABLE), opt("get_scroll_max", K::VARIABLE),
        opt("page", K::INTEGER), opt("get_page_annotation", K::VARIABLE), opt("get_page_offset", K::VARIABLE),
        opt("set_margin_top", K::NUMBER), opt("set_margin_middle", K::NUMBER),
        opt("set_margin_bottom", K::NUMBER)}},
      {"writebacklog", "backlog", "Turns writing pages into the backlog on (mode=1) or off.", {opt("mode", K::FLAG)}},
  };
}

std::vector<TTagSchema> soundTags() {
  // Music starts with loop "1" and effects with "0". music is shared by splay, sfadein and sxfade;
  // effect by seplay, sefadein and voice.
  const Params music = join(soundStartParams(), {opt("loop", K::FLAG, "1")});
  const Params effect = join(
      soundStartParams(), {opt("id", K::TEXT), opt("loop", K::FLAG, "0"), opt("skippable", K::INTEGER, "0")});
  // stopMusic serves both sfadeout and sstop, and stopEffect below serves sefadeout and sestop.
  const Params stopMusic = {opt("time", K::INTEGER, "0")};
  const Params stopEffect = {opt("id", K::TEXT), opt("time", K::INTEGER, "0")};
  return {
      {"splay", "sound", "Plays music (looping unless loop=0), stopping the music before at once.", music},
      {"sfadein", "sound", "Plays music fading in over time.", music},
      {"sfadeout", "sound", "Stops the music, fading out over time.", stopMusic},
      {"sstop", "sound", "Stops the music (fading out over time when given).", stopMusic},
      {"sxfade", "sound", "Cross-fades from the music to a new one over time.", music},
      {"sfade",
       "sound",
       "Changes the music's gain over time.",
       {opt("gain", K::INTEGER, "0"), opt("time", K::INTEGER, "0")}},
      {"span",
       "sound",
       "Changes the music's pan over time.",
       {opt("pan", K::INTEGER, "0"), opt("time", K::INTEGER, "0")}},
      {"seplay", "sound", "Plays a sound on the effect channel id (once unless loop is given).", effect},
      {"sefadein", "sound", "Plays a sound on an effect channel, fading in over time.", effect},
      {"sefadeout", "sound", "Stops an effect channel, fading out over time.", stopEffect},
      {"sestop", "sound", "Stops an effect channel (fading out over time when given).", stopEffect},
      {"sefade",
       "sound",
       "Changes an effect channel's gain over time.",
       {opt("id", K::TEXT), opt("gain", K::INTEGER, "0"), opt("time", K::INTEGER, "0")}},
      {"sepan",
       "sound",
       "Changes an effect channel's pan over time.",
       {opt("id", K::TEXT), opt("pan", K::INTEGER, "0"), opt("time", K::INTEGER, "0")}},
      {"voice", "sound", "Plays a voice as seplay does and records it with the text page for the backlog.",
       effect},
      {"/voice", "sound", "Records the end of a voice with the text page for the backlog.", {}},
  };
}

// delaymargin's default "-1" would pass isWholeNumber through its sign; skip is a choice that
// defaults to "1".
std::vector<TTagSchema> videoTags() {
  return {
      {"video",
       "video",
       "Plays a video: with id as a layer of that name (.mja or Ogg Theora), without it over the whole "
       "window while the script waits (skip: 0 none, 1 a click, 2 a right click ends it).",
       {opt("id", K::LAYER), req("file", K::VIDEO), opt("loop", K::FLAG, "0"),
        opt("delaymargin", K::INTEGER, "-1"), pick("skip", "0|1|2", "1")}},
  };
}

// The HTTP tags; numbered parameters (header_key0, key0, value0, file0...) follow the
// listed ones, so the tags take open parameter lists.
std::vector<TTagSchema> netTags() {
  // url is required on both HTTP tags; the rest are optional.
  const Params common = {req("url", K::TEXT), opt("filename", K::TEXT), opt("varname_code", K::VARIABLE),
                         opt("varname_data", K::VARIABLE)};
  std::vector<TTagSchema> tags = {
      {"httpget", "net",
       "Fetches url over HTTP (or HTTPS) and waits for the answer: the status code (or -1, -2, -3 on "
       "failure) goes to varname_code, the body (or a failure text) to varname_data, or the body to the "
       "file filename. Extra headers: header_key0/header_value0, header_key1/... Setting s.http.cancel "
       "to 1 drops the request.",
       common},
      {"httppost", "net",
       "Posts form fields key0/value0, key1/value1... to url as httpget fetches; a field with file0 "
       "(a game file) in place of value0 makes the whole body multipart.",
       common},
  };
  // Only httpget and httppost are in tags at this point, so unison, pushed after the loop, keeps a
  // closed list.
  for (TTagSchema& tag : tags) tag.openParameters = true;
  tags.push_back({"unison",
                  "net",
                  "Keeps file of the save folder in step with its copy on the server script at server: the "
                  "older side takes the newer one's copy. A failure is logged and stored in s.result.",
                  {req("file", K::TEXT), req("server", K::TEXT), opt("appname", K::TEXT), opt("id", K::TEXT),
                   opt("pass", K::TEXT)}});
  return tags;
}

// load's type is a choice with no default, and its input defaults to "1", as trans's does.
std::vector<TTagSchema> saveTags() {
  return {
      {"save",
       "save",
       "Saves the game to file under the save folder (the previous version is kept beside it), then the "
       "global and system data; without file only those two.",
       {opt("file", K::TEXT)}},
      {"load",
       "save",
       "Loads the game saved in file; with type, shows the loaded scene through that transition.",
       {req("file", K::TEXT), pick("type", "0|1|2"), opt("time", K::INTEGER, "0"), opt("rule", K::IMAGE),
        opt("vague", K::INTEGER, "0"), pick("input", "0|1|2", "1")}},
  };
}

// Both tags take only optional parameters, so either may be written bare.
std::vector<TTagSchema> textEntryTags() {
  return {
      {"ime",
       "text entry",
       "Waits for the player to type a text (in the message area, or with type=field in a box at left, "
       "top, width, height) ended by Enter; varname follows the text.",
       {opt("type", K::TEXT), opt("left", K::INTEGER, "0"), opt("top", K::INTEGER, "0"),
        opt("width", K::INTEGER, "0"), opt("height", K::INTEGER, "0"), opt("default", K::TEXT),
        opt("varname", K::VARIABLE)}},
      {"dialog",
       "text entry",
       "Shows a modal dialog with the message (with textfield: an input line holding it) and OK, or OK and "
       "Cancel when varname is given (1 for OK, 0 for Cancel); textfield receives the text, cut to "
       "textfieldsize characters.",
       {opt("message", K::TEXT), opt("title", K::TEXT), opt("varname", K::VARIABLE),
        opt("textfield", K::VARIABLE), opt("textfieldsize", K::INTEGER, "0")}},
  };
}

// Families are concatenated in this order, which is also the order findTagSchema searches. If a
// name appeared twice, the entry of the earlier family would be the one found.
std::vector<TTagSchema> buildTagSchema() {
  std::vector<TTagSchema> all;
  // Each family function runs once here, and each vector is copied out of the initializer list
  // before its entries are appended.
  for (auto family : {controlTags(), systemTags(), modeTags(), layerTags(), eventTags(), soundTags(),
                      textTags(), videoTags(), netTags(), saveTags(), textEntryTags(), backlogTags()})
    all.insert(all.end(), family.begin(), family.end());
  // A handler may be a tag or macro: the other parameters of the tag that installs it
  // are its parameters.
  for (TTagSchema& tag : all)
    for (const TTagParam& param : tag.parameters)
      if (std::string(param.name) == "handler") tag.openParameters = true;
  // buildTagSchema runs only from tagSchema, on its first call.
  return all;
}

// source is made once and reused by most entries; implode instead takes source as a VARIABLE, the
// name of the array. The lists omit the var tag's own name, data and system, which several
// descriptions refer to.
std::vector<TVarFunctionSchema> buildVarFunctionSchema() {
  const TTagParam source = req("source", K::TEXT);
  return {
      {"delete", "Deletes the variable name (with its dotted children).", {}},
      {"var_exist", "Sets name to 1 when the variable named by source exists, else 0.", {source}},
      {"array", "Fills name.0, name.1... from data split at commas, and name.size.", {}},
      {"random",
       "A random integer from min to max (0 to 65535 without them).",
       {opt("min", K::INTEGER), opt("max", K::INTEGER)}},
      {"length",
       "The length of source: mode 0 in bytes, 1 in characters.",
       {source, pick("mode", "0|1", "0")}},
      {"find",
       "The byte offset of string in source, -1 when it is not there.",
       {source, req("string", K::TEXT)}},
      {"substr",
       "length bytes of source from position.",
       {source, opt("position", K::INTEGER, "0"), opt("length", K::INTEGER, "0")}},
      {"implode",
       "Joins the array source (source.0, source.1...) with delimiter.",
       {req("source", K::VARIABLE), opt("delimiter", K::TEXT, ",")}},
      {"explode",
       "Splits source at delimiter into name.0, name.1... and name.size.",
       {source, opt("delimiter", K::TEXT, ","), opt("escape", K::TEXT, "\\")}},
      {"convert_encoding",
       "Converts source between sjis, euc, jis and utf8.",
       {pick("from", "sjis|euc|jis|utf8", "", true), pick("to", "sjis|euc|jis|utf8", "", true), source}},
      {"to_utf8", "Converts source from Shift_JIS to UTF-8.", {source}},
      {"to_sjis", "Converts source from UTF-8 to Shift_JIS.", {source}},
      {"character_reference_to_utf8", "Replaces numeric character references (&#...;) in source.", {source}},
      {"url_encode", "Percent-encodes source.", {source}},
      {"url_decode", "Decodes a percent-encoded source.", {source}},
      {"base64_encode", "Base64 of source.", {source}},
      {"hmac_sha1_base64",
       "HMAC-SHA1 of message with key, in Base64.",
       {req("message", K::TEXT), req("key", K::TEXT)}},
      {"date",
       "The date and time (now, or unixtime) into name.year, .month, .day, .hour, .minute, .second.",
       {opt("unixtime", K::INTEGER)}},
      {"unixtime", "The current time in seconds since 1970.", {}},
      {"os", "The operating system's name.", {}},
      {"get_exe_parameter", "Every command-line switch and word as name.KEY.", {}},
      {"screen_width", "The game screen's width in pixels.", {}},
      {"screen_height", "The game screen's height in pixels.", {}},
      {"fullscreen", "1 while the window is full screen.", {}},
      {"minimize", "1 while the window is minimised.", {}},
      {"get_font",
       "The installed Japanese fonts as name.0, name.1... and name.size.",
       {opt("monospace", K::FLAG), opt("vertical", K::FLAG)}},
      {"get_message_layer_width", "The text width of the current message layer.", {}},
      {"get_message_layer_height", "The text height of the current message layer.", {}},
      {"get_message_tags",
       "The tags that rebuild a message layer's page.",
       {req("id", K::TEXT), opt("allfont", K::FLAG)}},
      {"get_backlog_size", "The number of pages in the backlog.", {}},
      {"get_backlog_tags",
       "The tags of a backlog page.",
       {opt("page", K::INTEGER, "0"), opt("allfont", K::FLAG)}},
      {"get_layer_info",
       "The properties of one layer (id) or of all layers.",
       {opt("id", K::LAYER), opt("style", K::TEXT)}},
      {"get_sound_info", "The state of a sound channel, or of all.", {opt("id", K::TEXT)}},
      {"file_exists",
       "1 when the game (or, with save, the save folder) has the file.",
       {req("file", K::TEXT), opt("save", K::FLAG)}},
      {"file_exist", "The same as file_exists.", {req("file", K::TEXT), opt("save", K::FLAG)}},
      {"file_update_time",
       "When a file of the save folder was last written, in format.",
       {req("file", K::TEXT), opt("format", K::TEXT, "yyyy/MM/dd hh:mm:ss"), opt("noexist", K::TEXT)}},
      {"file_crc",
       "The CRC-32 of a game file in hexadecimal.",
       {req("file", K::FILE), opt("zerox", K::FLAG), opt("caps", K::FLAG)}},
  };
}

// An optional sign, then at least one digit, and nothing else: "-12" and "+7" pass, while "", "+",
// "1.0" and " 1" fail. The length is not bounded, so only the form is checked.
bool isWholeNumber(const std::string& text) {
  std::size_t at = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
  // A lone sign, or an empty text, has no digit.
  if (at == text.size()) return false;
  for (; at < text.size(); ++at)
    if (!std::isdigit(static_cast<unsigned char>(text[at]))) return false;
  return true;
}

// Sign, digits and at most one decimal point, with a digit somewhere.
bool isDecimal(const std::string& text) {
  std::size_t at = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
  // digit records that a digit was seen; point records that the one allowed decimal point is used
  // up.
  bool digit = false, point = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      // A second point, a sign after the start or an exponent such as "1e3" fails.
      return false;
    }
  }
  // ".5" and "5." pass; "." and "-" fail for want of a digit.
  return digit;
}

// An optional 0x or 0X, then exactly 6 or 8 hex digits: "0xFF8800" and "FF8800CC" pass, while
// "#FF8800" fails.
bool isColor(const std::string& text) {
  std::string digits = text;
  // size > 2 leaves "0x" alone as two characters, which then fails the length test.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
    digits = digits.substr(2);
  if (digits.size() != 6 && digits.size() != 8) return false;
  for (char c : digits)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Compares value with each choice between bars, exactly and case-sensitively. With "0|1|2" and
// "1", "0" differs, then "1" at start 2 matches.
bool isChoice(const char* choices, const std::string& value) {
  const std::string all = choices;
  std::size_t start = 0;
  // <= lets an empty last piece (after a trailing bar, or in an empty list) be compared, so only
  // such a piece accepts an empty value; the break ends the loop after the last piece.
  while (start <= all.size()) {
    const std::size_t bar = all.find('|', start);
    const std::size_t end = bar == std::string::npos ? all.size() : bar;
    // Compares the span from start to end against the whole value, not a prefix of it.
    if (all.compare(start, end - start, value) == 0) return true;
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return false;
}

}  // namespace

// Built on the first call as a function-local static and kept, so the pointers handed out by
// findTagSchema stay valid.
const std::vector<TTagSchema>& tagSchema() {
  static const std::vector<TTagSchema> schema = buildTagSchema();
  return schema;
}

// A linear, exact search in family order; it returns nullptr when no tag has that name.
const TTagSchema* findTagSchema(const std::string& name) {
  for (const TTagSchema& tag : tagSchema())
    if (name == tag.name) return &tag;
  return nullptr;
}

// Built once, like tagSchema, so pointers from findVarFunctionSchema stay valid.
const std::vector<TVarFunctionSchema>& varFunctionSchema() {
  static const std::vector<TVarFunctionSchema> schema = buildVarFunctionSchema();
  return schema;
}

// A linear, exact search; it returns nullptr for an unknown function name.
const TVarFunctionSchema* findVarFunctionSchema(const std::string& name) {
  for (const TVarFunctionSchema& function : varFunctionSchema())
    if (name == function.name) return &function;
  return nullptr;
}

// Each case shown returns its own name (COLOR as "colour", LAYER as "layer id"); the final return
// gives "text" to any value without a case.
const char* tagParamKindName(TagParamKind kind) {
  switch (kind) {
    case K::TEXT:
      return "text";
    case K::INTEGER:
      return "integer";
    case K::NUMBER:
      return "number";
    case K::FLAG:
      return "flag";
    case K::COLOR:
      return "colour";
    case K::CHOICE:
      return "choice";
    case K::LIST:
      return "list";
    case K::LABEL:
      return "label";
    case K::SCRIPT:
      return "script";
    case K::IMAGE:
      return "image";
    case K::SOUND:
      return "sound";
    case K::VIDEO:
      return "video";
    case K::FONT:
      return "font";
    case K::FILE:
      return "file";
    case K::LAYER:
      return "layer id";
    case K::VARIABLE:
      return "variable";
    case K::EXPRESSION:
      return "expression";
  }
  return "text";
}

// A value starting with '$' is accepted for every kind without a further look. Otherwise only the
// four kinds below are tested, all by form; the rest, files and layer ids among them, pass
// whatever their text. For pick("input", "0|1|2"), "$f.x" and "2" pass and "3" fails. An empty
// value fails each tested kind unless a choice list has an empty piece.
bool tagParamValueFits(const TTagParam& param, const std::string& value) {
  if (!value.empty() && value[0] == '$') return true;
  switch (param.kind) {
    case K::INTEGER:
      return isWholeNumber(value);
    case K::NUMBER:
      return isDecimal(value);
    case K::COLOR:
      return isColor(value);
    case K::CHOICE:
      return isChoice(param.choices, value);
    default:
      return true;
  }
}

}  // namespace velmora
