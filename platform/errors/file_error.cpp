/*
 * Turns a FileError into its message text. A fixed table pairs known errors with text ids; an
 * error without a row gets a general text filled with its number, built on first request and kept
 * for later ones.
 */
#include "platform/errors/file_error.h"

#include <map>

#include "texts/texts.h"

namespace {

struct Message {
    FileError error;
    TextId text;
};

// Row order is free while each error has one row, since the first match wins. None has no row, so
// it would get the general text with 0.
constexpr Message kMessages[] = {
    {FileError::FileNotFound, TextId::ErrorFileNotFound},
    {FileError::DiskFull, TextId::ErrorDiskFull},
    {FileError::ReadPastEnd, TextId::ErrorReadPastEnd},
    {FileError::BadFileName, TextId::ErrorBadFileName},
    {FileError::DeviceUnavailable, TextId::ErrorDeviceUnavailable},
    {FileError::WriteProtected, TextId::ErrorWriteProtected},
    {FileError::DiskNotReady, TextId::ErrorDiskNotReady},
    {FileError::PathNotFound, TextId::ErrorPathNotFound},
    {FileError::TooManyPoints, TextId::ErrorTooManyPoints},
    {FileError::CountNotWhole, TextId::ErrorCountNotWhole},
    {FileError::NotNumber, TextId::ErrorNotNumber},
    {FileError::NumberTooLarge, TextId::ErrorNumberTooLarge},
    {FileError::BadAxis, TextId::ErrorBadAxis},
    {FileError::SolidCrossesAxis, TextId::ErrorSolidCrossesAxis},
    {FileError::SolidWithoutVolume, TextId::ErrorSolidWithoutVolume},
    {FileError::SolidTooLarge, TextId::ErrorSolidTooLarge},
    {FileError::SolidTooFine, TextId::ErrorSolidTooFine},
    {FileError::MayBeWritten, TextId::ErrorMayBeWritten},
    {FileError::FolderReadOnly, TextId::ErrorFolderReadOnly},
    {FileError::TooLargeForPage, TextId::ErrorTooLargeForPage},
};

}  // namespace

const std::string& errorMessage(FileError error) {
    for (const Message& m : kMessages)
        if (m.error == error) return text(m.text);
    // Any other DOS error by its number, each made once.
    static std::map<FileError, std::string> others;
    // An error cast from 75, say, has no row: the first call stores the text made with "75", later
    // calls find it here.
    auto it = others.find(error);
    if (it == others.end())
        it = others.emplace(error, fillText(TextId::ErrorOther, {std::to_string(static_cast<int>(error))})).first;
    // The reference stays valid as others are added, because a std::map never moves its elements.
    return it->second;
}
