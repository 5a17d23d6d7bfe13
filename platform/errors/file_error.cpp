#include "platform/errors/file_error.h"

#include <map>

#include "platform/text/cp932.h"

namespace {

struct Message {
    FileError error;
    const char* text;  // UTF-8
};

constexpr Message kMessages[] = {
    {FileError::FileNotFound, "ファイルが見つかりません(ERR=53)"},
    {FileError::DiskFull, "ディスクに書き込むスペースがありません(ERR=61)"},
    {FileError::ReadPastEnd, "ファイルの終わりに達しました(ERR=62)"},
    {FileError::BadFileName, "ファイル名が不適切です(ERR=64)"},
    {FileError::DeviceUnavailable, "デバイスが準備されていません(ERR=68)"},
    {FileError::WriteProtected, "ディスクが書き込み禁止です(ERR=70)"},
    {FileError::DiskNotReady, "ディスクが準備されていません(ERR=71)"},
    {FileError::PathNotFound, "パス名が見つかりません(ERR=76)"},
    {FileError::TooManyPoints, "図形ファイルの点の数が多すぎます(最大500点)"},
    {FileError::CountNotWhole, "図形ファイルの点の数が整数ではありません"},
    {FileError::NotNumber, "図形ファイルに数値でないデータがあります"},
    {FileError::SolidCrossesAxis, "軸の反対側に点があるので、立体のファイルは作れません"},
    {FileError::SolidWithoutVolume, "中身のある立体がないので、立体のファイルは作れません"},
    {FileError::SolidTooLarge, "立体が大きすぎて、立体のファイルに書けません"},
    {FileError::SolidTooFine, "立体が細かすぎて、立体のファイルに書けません"},
    {FileError::MayBeWritten, "ディスクが準備されていません(ERR=71) 新しい内容になっているかもしれません"},
    {FileError::FolderReadOnly, "フォルダに新しいファイルを作れないので、保存できません(ERR=70)"},
};

}  // namespace

const std::string& errorMessage(FileError error) {
    // Converted once each, on first use.
    static std::map<FileError, std::string> converted;
    auto it = converted.find(error);
    if (it != converted.end()) return it->second;
    const char* text = nullptr;
    for (const Message& m : kMessages)
        if (m.error == error) text = m.text;
    const int code = static_cast<int>(error);
    std::string message = text ? sjis(text) : sjis("エラーが発生しました(ERR=" + std::to_string(code) + ")");
    return converted.emplace(error, std::move(message)).first->second;
}
