// The text-recognition module's entry point: Tesseract, loaded at the first picture.
#include "Services/Text/TesseractRecognizer.h"

extern "C" Q_DECL_EXPORT TextRecognizer* brimwell_create_text_recognizer_v2() {
    return new TesseractRecognizer;
}
