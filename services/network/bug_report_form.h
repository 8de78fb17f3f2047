#pragma once

#include "shell/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

// The bug report page's form "xform": read from the page with libxml2's HTML
// parser, its four report fields set, and encoded as a browser submits a form.
namespace services {

struct FormField {
    QString name;
    QString value;
};

// The form as it is to be submitted.
struct FormSubmission {
    QUrl action;               // resolved against the page's address
    QByteArray method;         // "GET" or "POST"
    QByteArray enctype;        // application/x-www-form-urlencoded, multipart/form-data, text/plain
    QList<FormField> fields;   // the controls a submission carries, in page order
};

// What the report sets: "xpackage", "xname", "xemail" and "xmessage".
struct ReportFields {
    QString package, name, email, message;
};

// Finds the form "xform" by name or id and sets the four fields, each found by name
// or id among the form's controls. Refused, with the reason, when the form or a
// field is missing, or when the form would go anywhere but over HTTPS to the page's
// own host and port. `charset` is the one the page was sent with, when it named one.
shell::Result<FormSubmission> fill_report_form(const QByteArray& page, const QUrl& page_url,
                                               const QByteArray& charset,
                                               const ReportFields& values);

struct FormRequest {
    QUrl url;
    QByteArray method;
    QByteArray content_type;   // empty for GET
    QByteArray body;
};

// The request that submits the form: the fields in UTF-8 with line breaks as CR LF,
// in the query for GET, in the body for POST. `boundary` separates multipart parts.
FormRequest encode_form(const FormSubmission& form, const QByteArray& boundary);

// application/x-www-form-urlencoded: name=value pairs joined by "&".
QByteArray url_encoded(const QList<FormField>& fields);

}   // namespace services
