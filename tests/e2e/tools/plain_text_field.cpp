// A plain Qt text field beside Brimwell on the test display, to compare what reaches each: a
// QTextEdit with the keyboard that writes its text to FILE whenever the text ends with a digit
// (the marker a test types after what it counts). Nothing else is done per key, so the field
// keeps what a bare Qt field keeps.
//
//   brimwell-plain-field FILE
#include <QApplication>
#include <QSaveFile>
#include <QTextEdit>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    QTextEdit field;
    field.setAcceptRichText(false);
    field.setWindowTitle(QStringLiteral("Plain field"));
    field.resize(600, 300);
    QObject::connect(&field, &QTextEdit::textChanged, &field, [&field, &path] {
        const QString text = field.toPlainText();
        if (text.isEmpty() || !text.back().isDigit())
            return;
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(text.toUtf8());
            file.commit();
        }
    });
    field.show();
    return application.exec();
}
