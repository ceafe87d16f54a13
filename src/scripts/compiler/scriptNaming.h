#pragma once

#include <string>
#include <string_view>

namespace zantu::scripts {

/// The file name of a script from what the user typed: trimmed, one trailing ".ts", ".tsx", ".mts" or ".cts"
/// (any case) removed, "NewScript" when nothing is left, then ".ts" appended ("Enemy.TS" gives "Enemy.ts").
std::string scriptFileName(std::string_view typedName);

/// The class name for a script file: the extension removed, every run of letters, digits, "_" and "$" with its
/// first character upper-cased, joined ("player move" gives "PlayerMove"); "NewScript" when there is none; and
/// prefixed with "Script" when it does not start with a letter, "_" or "$", is a reserved word, or is one of the
/// names a script module already uses (Script, Debug, Time, Object): "3d-camera" gives "Script3dCamera", "class"
/// gives "ScriptClass", "debug" gives "ScriptDebug".
std::string scriptClassName(std::string_view fileName);

} // namespace zantu::scripts
