// OCR worker
