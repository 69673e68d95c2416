#pragma once
// The icons of the document chooser's first column (CKXDocumentHierarchyField):
// each document of the client file is drawn with an icon that tells its kind
// from the document record. Which icon a kind gets on screen is drawn by the
// issue grids' Qt side (window/ui/issue_icons.h), which hands it to the grid by
// id; which kind a document is, is decided here.

#include <string>

struct DATA4;

// What a document record says about its kind. Fields a document table lacks
// read empty.
struct DocumentTraits {
  std::string placeholderType;  // "plholdtype": set for a placeholder document
  std::string type;             // "type": the host's document type letter
  std::string fileName;         // "schedule": the document's name, with its extension
  std::string outlookType;      // "OutlookType": set for a mail item
  bool hasBinaryData = false;   // "bindata": the file is kept inside the client file
  std::string orientation;      // "orient": "L" landscape, else portrait
  std::string extraInfo;        // "exinfo": the host's extra information (may name a linked file)
};

enum class DocumentIcon {
  Placeholder,   // a placeholder for a document still to come
  MailItem,      // a mail message filed in the client file
  LinkedImage,   // a link to an image outside the client file (".phimage")
  LinkedFile,    // a link to a file outside the client file (".phfile")
  EmbeddedFile,  // a file kept inside the client file
  Landscape,     // a working paper laid out landscape
  Document,      // any other document
};

class CKXDocumentHierarchyField {
 public:
  // The first rule that holds: a placeholder type makes a placeholder; an
  // Outlook type a mail item; ".phimage" or ".phfile" at the end of the name
  // or in the extra information a linked image or file; binary data an
  // embedded file; orientation "L" a landscape paper; else a document.
  static DocumentIcon IconOf(const DocumentTraits& document);
  // The traits of the table's current record.
  static DocumentTraits TraitsOf(DATA4* documents);
  // The grid's icon id of a kind (window/ui/issue_icons.h draws it).
  static int IconId(DocumentIcon icon);

  static constexpr int kFirstIconId = 2101;
};
