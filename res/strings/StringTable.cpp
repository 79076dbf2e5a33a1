/*
 * Holds the user-interface texts in four languages and looks them up by numeric id, falling back
 * to English. LoadString scans the table and returns a view of a string literal, so the result
 * stays valid for the life of the program. FormatString fills the %s and %08x markers of a loaded
 * text with argument strings that are already formatted, and HexCode makes the eight-digit text
 * that a %08x marker expects.
 */
#include "res/strings/StringTable.h"

#include <array>
#include <cstdio>

namespace strings {
namespace {

// One row per id: the same message in English, German, French and Russian, each held as a view of
// a string literal.
struct sEntry {
    // id is the key that LoadString matches. The ids are not contiguous, and the scan stops at the
    // first match, so a row with a duplicate id would never be reached.
    uint32_t id;
    // The languages are fixed as columns: another language needs another field here, another case
    // in LoadString and a text in every row.
    std::string_view english, german, french, russian;
};

// Product names stay in English in every language. The placeholders and line breaks are
// the same in all four columns.
constexpr std::array kTable = {
    sEntry{101, "&About Tavrel USB Brisolt Disk Maker...",
           "&Über das Programm Tavrel USB Brisolt Disk Maker...",
           "&À propos de Tavrel USB Brisolt Disk Maker...",
           "&О программе Tavrel USB Brisolt Disk Maker..."},
    sEntry{102, "ISO image files (*.iso)|*.iso|All files (*.*)|*.*||",
           "iso-Abbilddateien (*.iso)|*.iso|Alle Dateien (*.*)|*.*||",
           "Fichiers d'images iso (*.iso)|*.iso|Tous les fichiers (*.*)|*.*||",
           "Файлы iso-образов (*.iso)|*.iso|Все файлы (*.*)|*.*||"},
    sEntry{103, "bytes", "Byte", "octet", "байт"},
    sEntry{104, "kB", "KB", "Ko", "КБ"},
    sEntry{105, "MB", "MB", "Mo", "МБ"},
    sEntry{106, "GB", "GB", "Go", "ГБ"},
    sEntry{107, "TB", "TB", "To", "ТБ"},
    sEntry{108, "STOP", "STOPP", "ANNULER", "СТОП"},
    sEntry{109, "Please connect a USB drive", "Bitte schließen Sie einen USB-Datenträger an",
           "Connectez un lecteur USB.", "Пожалуйста, подключите USB-диск"},
    sEntry{110, "Please specify an ISO file", "Bitte geben Sie eine iso-Datei an",
           "Indiquez le fichier iso.", "Пожалуйста, укажите iso-файл"},
    sEntry{111, "Tavrel USB Brisolt Disk has been successfully created",
           "Tavrel USB Brisolt Disk wurde erfolgreich gespeichert",
           "Tavrel USB Brisolt Disk a été enregistré.", "Tavrel USB Brisolt Disk успешно записан"},
    sEntry{112,
           "Some files (such as %s) already exist. Do you want to overwrite all existing files?",
           "Einige Dateien (z.B. %s) sind bereits vorhanden. Sollen alle vorhandenen Dateien "
           "überschrieben werden?",
           "Certains fichiers (par exemple, %s) existent déjà. Voulez-vous écraser les fichiers "
           "existants ?",
           "Некоторые файлы (например, %s) уже существуют. Вы согласны перезаписать все уже "
           "существующие файлы?"},
    sEntry{113,
           "Disk %s should be formatted for the FAT or FAT32 file system. To proceed with the "
           "operation, you should format the disk.\nWarning! All data on disk %s will be "
           "lost.\nDo you want to start formatting?",
           "Der Datenträger %s muss für das Dateisystem FAT oder FAT32 formatiert werden. Um den "
           "Vorgang fortzusetzen, muss der Datenträger formatiert werden.\nAchtung! Dabei gehen "
           "alle Daten auf dem Datenträger %s verloren.\nFormatieren?",
           "Le disque %s n'a pas a été format pour le système de fichiers FAT ou FAT32. Pour "
           "poursuivre l'opération, il faut formater le disque.\nAttention ! Toutes les données "
           "sur le disque %s seront perdues.\nFormater ?",
           "Диск %s должен быть отформатирован для файловой системы FAT или FAT32. Для "
           "продолжения операции необходимо отформатировать диск.\nВнимание! Все данные на диске "
           "%s будут потеряны.\nВыполнить форматирование?"},
    sEntry{114,
           "Not enough disk space to perform the operation. Required: %s, available: %s.\nTo "
           "proceed with the operation, free disk space and click OK.",
           "Zu wenig Platz, um den Vorgang auszuführen. Erforderlich: %s, verfügbar: %s.\nGeben "
           "Sie Platz frei und klicken Sie auf OK, um fortzufahren.",
           "Espace insuffisant pour réaliser l'opération. Espace requis : %s, espace disponible "
           ": %s.\nPour continuer, libérez de l'espace, puis cliquez sur OK.",
           "Для выполнения операции недостаточно места. Требуется: %s, доступно: %s.\nДля "
           "продолжения освободите место и нажмите ОК."},
    sEntry{116, "Cancelling...", "Wird abgebrochen...", "Annulation...", "Отменяется..."},
    sEntry{117,
           "Failed to find a file required to create the Brisolt Disk for the USB device, or the "
           "ISO disk image being in use is corrupted.",
           "Die Dateien, die zum Erstellen einer Notfall-CD auf einem USB-Gerät erforderlich "
           "sind, wurden nicht gefunden, oder das verwendete Disk-Abbild ist beschädigt.",
           "Les fichiers requis pour la création d'un disque de dépannage pour le périphérique "
           "USB sont introuvables ou l'image de disque utilisée est endommagée.",
           "Не найден один из файлов, необходимых для создания диска аварийного восстановления "
           "для USB-устройстве, либо используемый образ диска поврежден."},
    sEntry{118,
           "An error has been encountered when formatting the USB device. A partition may lack "
           "on the disk.",
           "Fehler bei der Formatierung des USB-Geräts. Möglicherweise ist auf dem Datenträger "
           "keine Partition vorhanden.",
           "Une erreur s'est produite lors du formatage du périphérique USB. Il se peut que le "
           "disque n'a pas de partitions.",
           "Ошибка при форматировании USB-устройства. Возможно, на диске отсутствует раздел."},
    sEntry{119, "An unknown error has been encountered when creating the USB Brisolt Disk.",
           "Unbekannter Fehler beim Erstellen des Notfall-USB-Datenträgers.",
           "Une erreur inconnue s'est produite lors de la création d'un disque de dépannage USB.",
           "Неизвестная ошибка при создании аварийного USB-диска."},
    sEntry{120, "Error 0x%08x has been encountered when creating the USB Brisolt Disk.",
           "Fehler 0x%08x beim Erstellen des Notfall-USB-Datenträgers.",
           "L'erreur 0x%08x s'est produite lors de la création du disque de dépannage USB.",
           "Ошибка 0x%08x при создании аварийного USB-диска."},
    sEntry{121, "START", "START", "DÉMARRER", "СТАРТ"},
    sEntry{122, "Tavrel USB Brisolt Disk Maker", "Tavrel USB Brisolt Disk Maker",
           "Tavrel USB Brisolt Disk Maker", "Tavrel USB Brisolt Disk Maker"},
    sEntry{123, "Welcome to Tavrel USB Brisolt Disk Maker!",
           "Herzlich willkommen bei Tavrel USB Brisolt Disk Maker!",
           "Bienvenue dans Tavrel USB Brisolt Disk Maker!",
           "Добро пожаловать в Tavrel USB Brisolt Disk Maker!"},
    sEntry{124, "Path to the Tavrel Brisolt Disk image (.iso):",
           "Pfad des Abbilds für Tavrel Brisolt Disk (.iso):",
           "Chemin d'accès à l'image de Tavrel Brisolt Disk (.iso) :",
           "Путь к образу Tavrel Brisolt Disk (.iso):"},
    sEntry{125, "USB medium:", "USB-Datenträger:", "Support USB :", "USB носитель:"},
    sEntry{126, "Browse...", "Durchsuchen...", "Parcourir...", "Обзор..."},
    sEntry{127, "Copyright (C) 2026 the quovane developers. Free software under the GNU GPL.",
           "Copyright (C) 2026 die Entwickler von quovane. Freie Software unter der GNU GPL.",
           "Copyright (C) 2026 les développeurs de quovane. Logiciel libre sous GNU GPL.",
           "Copyright (C) 2026 разработчики quovane. Свободная программа под GNU GPL."},
    sEntry{129,
           "Permission was denied when creating the USB Brisolt Disk: the administrator's "
           "password was not given, or this user may not write to the USB device.",
           "Beim Erstellen der USB Brisolt Disk wurde der Zugriff verweigert: Das "
           "Administratorkennwort wurde nicht eingegeben, oder dieser Benutzer darf nicht auf "
           "den USB-Datenträger schreiben.",
           "L'accès a été refusé lors de la création du disque USB Brisolt : le mot de passe "
           "administrateur n'a pas été fourni, ou cet utilisateur ne peut pas écrire sur le "
           "support USB.",
           "При создании USB Brisolt Disk доступ запрещён: пароль администратора не был "
           "введён, или у этого пользователя нет права записи на USB носитель."},
    sEntry{137, "Searching for USB media", "Suche nach USB-Datenträgern",
           "Recherche de supports USB", "Поиск USB носителей"},
    sEntry{138, "Recording", "Speichern", "Création", "Запись"},
    sEntry{139, "This utility is designed for recording the Brisolt Disk on USB media",
           "Dieses Tool dient zum Speichern einer Tavrel Brisolt Disk auf einem USB-Datenträger",
           "L'utilitaire permet d'enregistrer un disque de dépannage sur un support USB.",
           "Утилита предназначена для записи Tavrel Brisolt Disk на USB носители"},
};

}  // namespace

// Linear search over the table: the first row whose id matches supplies the text.
std::string_view LoadString(uint32_t id, enUiLanguage language) {
    for (const sEntry& entry : kTable) {
        if (entry.id != id) continue;
        // English UK, and any enumerator the switch does not list, leaves the switch and gets the
        // English column.
        switch (language) {
            case enUiLanguage::kGerman:
                return entry.german;
            case enUiLanguage::kFrench:
                return entry.french;
            case enUiLanguage::kRussian:
                return entry.russian;
            case enUiLanguage::kEnglishUk:
                break;
        }
        return entry.english;
    }
    // An id that is not in the table gives an empty view; no row holds an empty text, so an empty
    // result always means the id is unknown.
    return {};
}

// Copies pattern one character at a time and replaces each %s or %08x with the next argument
// string, in order. Markers beyond the supplied arguments are dropped, and extra arguments are
// ignored. Arguments are inserted as they are: %08x does no conversion, so a number must be passed
// as HexCode(n).
std::string FormatString(std::string_view pattern, std::initializer_list<std::string_view> args) {
    // These are the only two markers the table's texts use; any other percent sequence, such as a
    // lone % or %d, is copied unchanged.
    static constexpr std::string_view kText = "%s";
    static constexpr std::string_view kHex = "%08x";
    std::string out;
    const std::string_view* next = args.begin();
    for (size_t i = 0; i < pattern.size();) {
        // rest is a view into pattern, so testing for markers copies nothing.
        std::string_view rest = pattern.substr(i);
        // Example: "0x%08x" with {HexCode(5)} matches the hex marker at index 2 and gives
        // "0x00000005".
        size_t width = rest.starts_with(kText)  ? kText.size()
                       : rest.starts_with(kHex) ? kHex.size()
                                                : 0;
        if (width == 0) {
            out += pattern[i++];
            continue;
        }
        // next advances only when a marker is met, so the n-th marker takes the n-th argument.
        // Example: text 114 with {"2 GB", "1 GB"} reads "Required: 2 GB, available: 1 GB."
        if (next != args.end()) out += *next++;
        // The index jumps past the whole marker, two or four characters, so the marker's own text
        // never reaches the output.
        i += width;
    }
    return out;
}

// Formats a code as exactly eight lowercase hex digits with leading zeros. Example: 255 gives
// "000000ff"; the nine bytes hold the eight digits and the terminator.
std::string HexCode(uint32_t code) {
    char digits[9];
    // A 32-bit value never needs more than eight hex digits, so snprintf never truncates here.
    std::snprintf(digits, sizeof digits, "%08x", code);
    // The returned string is copied from digits, up to its terminator, before the array goes out
    // of scope.
    return digits;
}

}  // namespace strings
