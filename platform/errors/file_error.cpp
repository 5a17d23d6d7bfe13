#include "platform/errors/file_error.h"

#include <map>

#include "platform/text/cp932.h"

const std::string& errorMessage(int code) {
    static std::map<int, std::string> messages;
    auto it = messages.find(code);
    if (it != messages.end()) return it->second;
    const char* text = nullptr;
    switch (code) {
        case kErrFileNotFound: text = "ファイルが見つかりません(ERR=53)"; break;
        case kErrDiskFull: text = "ディスクに書き込むスペースがありません(ERR=61)"; break;
        case kErrReadPastEnd: text = "ファイルの終わりに達しました(ERR=62)"; break;
        case kErrBadFileName: text = "ファイル名が不適切です(ERR=64)"; break;
        case kErrDeviceUnavailable: text = "デバイスが準備されていません(ERR=68)"; break;
        case kErrWriteProtected: text = "ディスクが書き込み禁止です(ERR=70)"; break;
        case kErrDiskNotReady: text = "ディスクが準備されていません(ERR=71)"; break;
        case kErrPathNotFound: text = "パス名が見つかりません(ERR=76)"; break;
    }
    std::string message = text ? sjis(text) : sjis("エラーが発生しました(ERR=" + std::to_string(code) + ")");
    return messages.emplace(code, std::move(message)).first->second;
}

