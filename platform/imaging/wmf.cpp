// Windows metafiles through libwmf, drawn by a device layer of our own onto a QPainter: anti-aliased vectors at
// exactly the size asked for. (libwmf's gd layer fills polygons without anti-aliasing and maps the scanned bounding
// box of the drawing, not the picture's frame, onto the image, which stretches most pictures.)
//
// Before libwmf sees a file, its records are walked (wmfrecords.cpp): a file cut short is refused instead of drawn
// in part, and libwmf is given a copy in which the records it would wrongly refuse are worked around. Where libwmf
// still stops, the reason names the record it stopped at.
#include "internal.h"
#include "wmfrecords.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstring>
#include <unordered_set>

#include <libwmf/api.h>
#include <libwmf/defs.h>
#include <libwmf/font.h>
#include <libwmf/ipa.h>
#include <libwmf/macro.h>

#include FT_OUTLINE_H

namespace imaging::detail {
namespace {

// fonts-urw-base35 installs the fonts under the names libwmf's built-in font map expects; libwmf cannot play any
// metafile, with text or without, unless it finds them.
char kFontDir[] = "/usr/share/fonts/type1/urw-base35";

// libwmf's map modes, which its headers do not export.
constexpr int kIsotropic = 7, kAnisotropic = 8;

Failure FontsMissing() {
    if (QFileInfo::exists(QString::fromLatin1(kFontDir) + QStringLiteral("/NimbusSans-Regular.t1")))
        return {};
    return Refused(FailureKind::Unsupported,
                   UI_TEXT("failures", "metafiles cannot be drawn, because the fonts they need are not installed (the "
                                       "Debian package fonts-urw-base35)."));
}

constexpr qint64 kMaxEmbeddedPixels = 16LL * 1024 * 1024;
constexpr qint64 kMaxPlayMs = 10000;

using Layout = MetafileLayout;

Failure NoMemoryToDraw() {
    return Refused(FailureKind::OutOfMemory, UI_TEXT("failures", "there is not enough memory to draw the metafile."));
}

// The own size of a placeable metafile: its frame at the screen's resolution, in 64-bit arithmetic.
Failure PlaceableSize(const Layout& l, double dpiX, double dpiY, QSize* size) {
    if (l.unitsPerInch == 0)
        return Damaged(UI_TEXT("failures", "its header gives 0 units per inch"));
    const qint64 w = std::llabs(l.right - l.left), h = std::llabs(l.bottom - l.top);
    if (w == 0 || h == 0)
        return Damaged(UI_TEXT("failures", "its header gives an empty frame"));
    const double pw = std::round(double(w) * dpiX / l.unitsPerInch);
    const double ph = std::round(double(h) * dpiY / l.unitsPerInch);
    if (pw < 1 || ph < 1)
        return Damaged(sentences::kMetafileBelowOnePixel,
                       {QString::number(w), QString::number(h), QString::number(l.unitsPerInch)});
    if (pw * ph > double(MaxPixels()) || pw > kMaxSide || ph > kMaxSide)
        return TooLarge(qint64(pw), qint64(ph));
    *size = QSize(int(pw), int(ph));
    return {};
}

// A metafile without a placeable header has only the extent of what it draws, in libwmf's device units. Those are
// points for the metric map modes, and for the others (text, isotropic, anisotropic) the screen pixels the
// metafile was recorded for.
Failure ExtentSize(const Layout& l, const wmfD_Rect& box, double dpiX, double dpiY, QSize* size) {
    const bool metric = l.mapMode >= 2 && l.mapMode <= 6;
    const double pw = std::ceil((box.BR.x - box.TL.x) * (metric ? dpiX / 72 : 1) - 0.001);
    const double ph = std::ceil((box.BR.y - box.TL.y) * (metric ? dpiY / 72 : 1) - 0.001);
    if (!(pw >= 1 && ph >= 1))
        return Damaged(UI_TEXT("failures", "it draws nothing"));
    if (pw * ph > double(MaxPixels()) || pw > kMaxSide || ph > kMaxSide)
        return TooLarge(qint64(pw), qint64(ph));
    *size = QSize(int(pw), int(ph));
    return {};
}

// ---- The device layer -------------------------------------------------------------------------------------------

struct Device {
    QImage* image = nullptr;
    QPainter* painter = nullptr;
    Layout layout;
    wmfD_Rect scanned{};
    bool mapped = false;
    QElapsedTimer clock;
    // The bitmaps read for this drawing and not yet freed: a brush is drawn with its bitmap only if it is one.
    // Those libwmf leaves behind when it stops early go with the device.
    std::unordered_set<const QImage*> bitmaps;
    Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    ~Device() {
        for (const QImage* image : bitmaps)
            delete image;
    }
};

Device* DeviceOf(wmfAPI* api) {
    return static_cast<Device*>(api->device_data);
}

QColor ColorOf(const wmfRGB& c) {
    return QColor(c.r, c.g, c.b);
}

QPointF At(const wmfD_Coord& c) {
    return QPointF(c.x, c.y);
}

// Maps device coordinates onto the image on the first drawing call, from the metafile's state at that point: its
// window (Windows maps the window onto the area a placeable metafile is drawn into), the placeable frame when it
// sets no window, and for other metafiles the extent of what they draw.
QPainter* Painter(wmfAPI* api, wmfDC* dc) {
    Device* dev = DeviceOf(api);
    if (dev->mapped)
        return dev->painter;
    dev->mapped = true;
    QRectF area;
    if (dev->layout.placeable && dev->layout.windowExtent && dc->Window.width != 0 && dc->Window.height != 0) {
        const bool scaled = dc->map_mode == kIsotropic || dc->map_mode == kAnisotropic;
        const double ex = scaled ? dc->Window.width * dc->pixel_width : std::abs(dc->Window.width) * dc->pixel_width;
        const double ey =
            scaled ? dc->Window.height * dc->pixel_height : std::abs(dc->Window.height) * dc->pixel_height;
        area = QRectF(QPointF(0, 0), QPointF(ex, ey)).normalized();
    } else if (dev->layout.placeable) {
        const Layout& l = dev->layout;
        area =
            QRectF(QPointF((l.left - dc->Window.Ox) * dc->pixel_width, (l.top - dc->Window.Oy) * dc->pixel_height),
                   QPointF((l.right - dc->Window.Ox) * dc->pixel_width, (l.bottom - dc->Window.Oy) * dc->pixel_height))
                .normalized();
    } else {
        area = QRectF(At(dev->scanned.TL), At(dev->scanned.BR)).normalized();
    }
    if (area.width() <= 0 || area.height() <= 0)
        area = QRectF(At(dev->scanned.TL), At(dev->scanned.BR)).normalized();
    if (area.width() <= 0 || area.height() <= 0)
        area = QRectF(0, 0, 1, 1);
    const double sx = dev->image->width() / area.width(), sy = dev->image->height() / area.height();
    dev->painter->setTransform(QTransform(sx, 0, 0, sy, -area.left() * sx, -area.top() * sy));
    return dev->painter;
}

// A pen thinner than one pixel of the image is drawn one pixel wide, as GDI draws it.
QPen PenOf(wmfAPI* api, wmfDC* dc) {
    const wmfPen* pen = dc->pen;
    const int style = pen->lopnStyle & PS_STYLE_MASK;
    if (style == PS_NULL)
        return Qt::NoPen;
    QPen out(ColorOf(pen->lopnColor));
    const QTransform& t = DeviceOf(api)->painter->transform();
    const double scale = std::sqrt(std::abs(t.m11() * t.m22()));
    out.setWidthF(pen->width * scale < 1 ? 0 : pen->width);
    switch (style) {
    case PS_DASH:
        out.setStyle(Qt::DashLine);
        break;
    case PS_DOT:
        out.setStyle(Qt::DotLine);
        break;
    case PS_DASHDOT:
        out.setStyle(Qt::DashDotLine);
        break;
    case PS_DASHDOTDOT:
        out.setStyle(Qt::DashDotDotLine);
        break;
    default:
        break;
    }
    switch (pen->lopnStyle & PS_ENDCAP_MASK) {
    case PS_ENDCAP_SQUARE:
        out.setCapStyle(Qt::SquareCap);
        break;
    case PS_ENDCAP_FLAT:
        out.setCapStyle(Qt::FlatCap);
        break;
    default:
        out.setCapStyle(Qt::RoundCap);
        break;
    }
    switch (pen->lopnStyle & PS_JOIN_MASK) {
    case PS_JOIN_BEVEL:
        out.setJoinStyle(Qt::BevelJoin);
        break;
    case PS_JOIN_MITER:
        out.setJoinStyle(Qt::MiterJoin);
        break;
    default:
        out.setJoinStyle(Qt::RoundJoin);
        break;
    }
    return out;
}

QBrush BrushOf(wmfAPI* api, wmfDC* dc) {
    const wmfBrush* brush = dc->brush;
    const QColor color = ColorOf(brush->lbColor);
    switch (brush->lbStyle) {
    case BS_NULL:
        return Qt::NoBrush;
    case BS_HATCHED: {
        static const Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                 Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        return QBrush(color, brush->lbHatch < 6 ? hatches[brush->lbHatch] : Qt::DiagCrossPattern);
    }
    case BS_PATTERN:
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT:
        if (const auto* image = static_cast<const QImage*>(brush->bmp.data);
            image && DeviceOf(api)->bitmaps.count(image)) {
            // Patterns repeat in pixels of the output, as GDI repeats them in device pixels.
            QBrush out(*image);
            out.setTransform(DeviceOf(api)->painter->transform().inverted());
            return out;
        }
        return color;
    default:
        return color;
    }
}

void Draw(wmfAPI* api, wmfDC* dc, const QPainterPath& path, bool fill) {
    QPainter* p = Painter(api, dc);
    if (fill && dc->brush->lbStyle == BS_HATCHED && WMF_DC_OPAQUE(dc))
        p->fillPath(path, ColorOf(dc->bgcolor));
    p->setBrush(fill ? BrushOf(api, dc) : QBrush(Qt::NoBrush));
    p->setPen(PenOf(api, dc));
    p->drawPath(path);
}

Qt::FillRule FillRuleOf(wmfDC* dc) {
    return dc->polyfillmode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
}

enum class ArcKind { Open, Pie, Chord };

// libwmf hands over the record's end point as `start` and its start point as `end`; from `start` the arc runs
// clockwise on the image, which is the counter-clockwise arc of the record.
void DrawArc(wmfAPI* api, wmfDrawArc_t* arc, ArcKind kind) {
    const QRectF rect = QRectF(At(arc->TL), At(arc->BR)).normalized();
    if (rect.isEmpty())
        return;
    const double rx = rect.width() / 2, ry = rect.height() / 2;
    auto angle = [&](const wmfD_Coord& v) { return std::atan2(-v.y / ry, v.x / rx) * 180 / M_PI; };
    const double from = angle(arc->start), to = angle(arc->end);
    double sweep = std::fmod(from - to + 720.0, 360.0);
    if (sweep == 0)
        sweep = 360;
    QPainterPath path;
    if (kind == ArcKind::Pie)
        path.moveTo(rect.center());
    else
        path.arcMoveTo(rect, from);
    path.arcTo(rect, from, -sweep);
    if (kind != ArcKind::Open)
        path.closeSubpath();
    Draw(api, arc->dc, path, kind != ArcKind::Open);
}

void OnPie(wmfAPI* api, wmfDrawArc_t* arc) {
    DrawArc(api, arc, ArcKind::Pie);
}
void OnChord(wmfAPI* api, wmfDrawArc_t* arc) {
    DrawArc(api, arc, ArcKind::Chord);
}
void OnArc(wmfAPI* api, wmfDrawArc_t* arc) {
    DrawArc(api, arc, ArcKind::Open);
}

void OnEllipse(wmfAPI* api, wmfDrawArc_t* arc) {
    QPainterPath path;
    path.addEllipse(QRectF(At(arc->TL), At(arc->BR)).normalized());
    Draw(api, arc->dc, path, true);
}

void OnLine(wmfAPI* api, wmfDrawLine_t* line) {
    QPainterPath path(At(line->from));
    path.lineTo(At(line->to));
    Draw(api, line->dc, path, false);
}

QPolygonF PolygonOf(const wmfD_Coord* pt, int count) {
    QPolygonF polygon;
    polygon.reserve(count);
    for (int i = 0; i < count; ++i)
        polygon << At(pt[i]);
    return polygon;
}

void OnPolyLine(wmfAPI* api, wmfPolyLine_t* line) {
    if (line->count < 2)
        return;
    QPainterPath path;
    path.addPolygon(PolygonOf(line->pt, line->count));
    Draw(api, line->dc, path, false);
}

void OnPolygon(wmfAPI* api, wmfPolyLine_t* line) {
    if (line->count < 2)
        return;
    QPainterPath path;
    path.addPolygon(PolygonOf(line->pt, line->count));
    path.closeSubpath();
    path.setFillRule(FillRuleOf(line->dc));
    Draw(api, line->dc, path, true);
}

void OnPolyPolygon(wmfAPI* api, wmfPolyPoly_t* poly) {
    QPainterPath path;
    for (int i = 0; i < poly->npoly; ++i) {
        if (poly->count[i] < 2)
            continue;
        path.addPolygon(PolygonOf(poly->pt[i], poly->count[i]));
        path.closeSubpath();
    }
    path.setFillRule(FillRuleOf(poly->dc));
    Draw(api, poly->dc, path, true);
}

void OnRectangle(wmfAPI* api, wmfDrawRectangle_t* r) {
    QPainterPath path;
    const QRectF rect = QRectF(At(r->TL), At(r->BR)).normalized();
    if (r->width > 0 || r->height > 0)
        path.addRoundedRect(rect, r->width / 2, r->height / 2);
    else
        path.addRect(rect);
    Draw(api, r->dc, path, true);
}

void OnPixel(wmfAPI* api, wmfDrawPixel_t* px) {
    Painter(api, px->dc)->fillRect(QRectF(At(px->pt), QSizeF(px->pixel_width, px->pixel_height)), ColorOf(px->color));
}

QPainter::CompositionMode ModeOf(U32 rop) {
    switch (rop) {
    case SRCAND:
        return QPainter::RasterOp_SourceAndDestination;
    case SRCPAINT:
        return QPainter::RasterOp_SourceOrDestination;
    case SRCINVERT:
    case PATINVERT:
        return QPainter::RasterOp_SourceXorDestination;
    case NOTSRCCOPY:
        return QPainter::RasterOp_NotSource;
    case SRCERASE:
        return QPainter::RasterOp_SourceAndNotDestination;
    case NOTSRCERASE:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case MERGEPAINT:
        return QPainter::RasterOp_NotSourceOrDestination;
    case DSTINVERT:
        return QPainter::RasterOp_NotDestination;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

void OnRop(wmfAPI* api, wmfROP_Draw_t* rop) {
    QPainter* p = Painter(api, rop->dc);
    const QRectF rect = QRectF(At(rop->TL), At(rop->BR)).normalized();
    QBrush brush = rop->ROP == BLACKNESS   ? QBrush(Qt::black)
                   : rop->ROP == WHITENESS ? QBrush(Qt::white)
                   : rop->ROP == DSTINVERT ? QBrush(Qt::white)
                                           : BrushOf(api, rop->dc);
    p->save();
    p->setCompositionMode(ModeOf(rop->ROP));
    p->fillRect(rect, brush);
    p->restore();
}

// Bitmaps inside a metafile go through the same reader as BMP files.
void OnBmpRead(wmfAPI* api, wmfBMP_Read_t* read) {
    read->bmp.data = nullptr;
    if (!DeviceOf(api) || !read->buffer || read->length < 12)
        return;
    QImage image;
    if (ReadPackedDib(read->buffer, qint64(read->length), &image) ||
        qint64(image.width()) * image.height() > kMaxEmbeddedPixels)
        return;
    auto* held = new QImage(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    read->bmp.width = static_cast<unsigned short>(held->width());
    read->bmp.height = static_cast<unsigned short>(held->height());
    read->bmp.data = held;
    DeviceOf(api)->bitmaps.insert(held);
}

void OnBmpFree(wmfAPI* api, wmfBMP* bmp) {
    auto* image = static_cast<QImage*>(bmp->data);
    bmp->data = nullptr;
    // Only what this drawing read is freed, and only once.
    if (Device* dev = DeviceOf(api); image && dev && dev->bitmaps.erase(image))
        delete image;
}

void OnBmpDraw(wmfAPI* api, wmfBMP_Draw_t* draw) {
    const auto* image = static_cast<const QImage*>(draw->bmp.data);
    if (!image || !DeviceOf(api)->bitmaps.count(image) || draw->crop.w == 0 || draw->crop.h == 0)
        return;
    QPainter* p = Painter(api, draw->dc);
    // The crop is counted from the bitmap's bottom row, as device-independent bitmaps are stored.
    const QRect source(draw->crop.x, image->height() - draw->crop.y - draw->crop.h, draw->crop.w, draw->crop.h);
    QImage part = image->copy(source);
    if (draw->pixel_width < 0 || draw->pixel_height < 0)
        part = part.mirrored(draw->pixel_width < 0, draw->pixel_height < 0);
    const QRectF target =
        QRectF(At(draw->pt), QSizeF(draw->crop.w * draw->pixel_width, draw->crop.h * draw->pixel_height)).normalized();
    // A bitmap shrunk by the painter's bilinear filter would alias; reduce it with the engine's own filter first.
    const QSize onImage = p->transform().mapRect(target).size().toSize();
    if (onImage.width() > 0 && onImage.height() > 0 &&
        (onImage.width() < part.width() || onImage.height() < part.height()))
        part = StretchExtent(LayOn(part, Qt::white), part.size(), onImage.boundedTo(part.size()));
    p->save();
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    p->setCompositionMode(ModeOf(draw->type));
    p->drawImage(target, part);
    p->restore();
}

// Text: each character's outline from the FreeType face libwmf chose, filled as a path.
QPainterPath GlyphPath(FT_Face face, unsigned char c, double* advance) {
    QPainterPath path;
    *advance = 0;
    if (FT_Load_Char(face, c, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return path;
    *advance = face->glyph->advance.x;
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector* to, void* user) {
        auto* pp = static_cast<QPainterPath*>(user);
        pp->closeSubpath();
        pp->moveTo(to->x, to->y);
        return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* user) {
        static_cast<QPainterPath*>(user)->lineTo(to->x, to->y);
        return 0;
    };
    funcs.conic_to = [](const FT_Vector* c1, const FT_Vector* to, void* user) {
        static_cast<QPainterPath*>(user)->quadTo(c1->x, c1->y, to->x, to->y);
        return 0;
    };
    funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        static_cast<QPainterPath*>(user)->cubicTo(c1->x, c1->y, c2->x, c2->y, to->x, to->y);
        return 0;
    };
    FT_Outline_Decompose(&face->glyph->outline, &funcs, &path);
    path.closeSubpath();
    path.setFillRule(Qt::WindingFill);
    return path;
}

void OnChar(wmfAPI* api, wmfDrawText_t* text) {
    wmfFont* font = text->dc->font;
    FT_Face face = font ? WMF_FONT_FTFACE(font) : nullptr;
    if (!face || !text->str || !text->str[0] || face->units_per_EM == 0)
        return;
    double advance = 0;
    QPainterPath glyph = GlyphPath(face, static_cast<unsigned char>(text->str[0]), &advance);
    const double sy = text->font_height / face->units_per_EM;
    const double sx = sy * (text->font_ratio > 0 ? text->font_ratio : 1);
    if (font->lfUnderline)
        glyph.addRect(QRectF(0, face->underline_position - face->underline_thickness / 2.0, advance,
                             std::max<double>(face->underline_thickness, 1)));
    if (font->lfStrikeOut)
        glyph.addRect(QRectF(0, face->units_per_EM * 0.25, advance, std::max<double>(face->underline_thickness, 1)));
    QTransform place;
    place.translate(text->pt.x, text->pt.y);
    place.rotate(-WMF_TEXT_ANGLE(font) * 180 / M_PI);
    place.scale(sx, -sy);
    QPainter* p = Painter(api, text->dc);
    p->fillPath(place.map(glyph), ColorOf(text->dc->textcolor));
}

void OnText(wmfAPI* api, wmfDrawText_t* text) {
    if (WMF_DC_OPAQUE(text->dc)) {
        QPolygonF box;
        if (text->BR.x > text->TL.x && text->BR.y > text->TL.y)
            box = QPolygonF(QRectF(At(text->TL), At(text->BR)));
        else
            box << At(text->bbox.TL) << At(text->bbox.TR) << At(text->bbox.BR) << At(text->bbox.BL);
        QPainterPath path;
        path.addPolygon(box);
        Painter(api, text->dc)->fillPath(path, ColorOf(text->dc->bgcolor));
    }
    if (text->str && std::strlen(text->str) > 1)
        wmf_ipa_draw_text(api, text, OnChar);
    else
        OnChar(api, text);
}

QPainterPath RectsPath(const wmfPolyRectangle_t* r) {
    QPainterPath path;
    for (unsigned i = 0; i < r->count; ++i)
        path.addRect(QRectF(At(r->TL[i]), At(r->BR[i])).normalized());
    return path;
}

void OnRegionPaint(wmfAPI* api, wmfPolyRectangle_t* r) {
    Painter(api, r->dc)->fillPath(RectsPath(r), BrushOf(api, r->dc));
}

void OnRegionFrame(wmfAPI* api, wmfPolyRectangle_t* r) {
    QPainterPath frame;
    frame.setFillRule(Qt::OddEvenFill);
    for (unsigned i = 0; i < r->count; ++i) {
        const QRectF outer = QRectF(At(r->TL[i]), At(r->BR[i])).normalized();
        frame.addRect(outer);
        frame.addRect(outer.adjusted(r->width, r->height, -r->width, -r->height));
    }
    Painter(api, r->dc)->fillPath(frame, BrushOf(api, r->dc));
}

void OnRegionClip(wmfAPI* api, wmfPolyRectangle_t* r) {
    QPainter* p = Painter(api, r->dc);
    if (r->count == 0)
        p->setClipping(false);
    else
        p->setClipPath(RectsPath(r));
}

void Ignore(wmfAPI*) {}
void IgnoreFlood(wmfAPI*, wmfFlood_t*) {}
void IgnoreData(wmfAPI*, wmfUserData_t*) {}

void SetUpDevice(wmfAPI* api) {
    auto* fr = static_cast<wmfFunctionReference*>(api->function_reference);
    fr->device_open = Ignore;
    fr->device_close = Ignore;
    fr->device_begin = Ignore;
    fr->device_end = Ignore;
    // Flood fills need the pixels of a raster device; a vector drawing has none to follow.
    fr->flood_interior = IgnoreFlood;
    fr->flood_exterior = IgnoreFlood;
    fr->draw_pixel = OnPixel;
    fr->draw_pie = OnPie;
    fr->draw_chord = OnChord;
    fr->draw_arc = OnArc;
    fr->draw_ellipse = OnEllipse;
    fr->draw_line = OnLine;
    fr->poly_line = OnPolyLine;
    fr->draw_polygon = OnPolygon;
    fr->draw_polypolygon = OnPolyPolygon;
    fr->draw_rectangle = OnRectangle;
    fr->rop_draw = OnRop;
    fr->bmp_draw = OnBmpDraw;
    fr->bmp_read = OnBmpRead;
    fr->bmp_free = OnBmpFree;
    fr->draw_text = OnText;
    fr->udata_init = IgnoreData;
    fr->udata_copy = IgnoreData;
    fr->udata_set = IgnoreData;
    fr->udata_free = IgnoreData;
    fr->region_frame = OnRegionFrame;
    fr->region_paint = OnRegionPaint;
    fr->region_clip = OnRegionClip;
    api->device_data = nullptr;
}

int OnStatus(void* context, float) {
    // A hostile file can make libwmf loop for a long time; give up rather than hang the program.
    return static_cast<Device*>(context)->clock.hasExpired(kMaxPlayMs) ? 1 : 0;
}

// The metafile's bytes as libwmf reads them, through our own reader so that the place it stopped at is known.
struct Input {
    const QByteArray* bytes = nullptr;
    long at = 0;
    static int Read(void* self) {
        auto* in = static_cast<Input*>(self);
        return in->at < in->bytes->size() ? uchar(in->bytes->at(in->at++)) : EOF;
    }
    static int Seek(void* self, long to) {
        auto* in = static_cast<Input*>(self);
        if (to < 0 || to > in->bytes->size())
            return -1;
        in->at = to;
        return 0;
    }
    static long Tell(void* self) { return static_cast<Input*>(self)->at; }
};

// One libwmf session over the file's bytes: created, scanned and (when an image is given) played, then destroyed.
class Session {
public:
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() {
        if (api_)
            wmf_api_destroy(api_);
    }

    Failure Scan(const CheckedMetafile& metafile, wmfD_Rect* box) {
        metafile_ = &metafile;
        input_.bytes = &metafile.playable;
        static char* dirs[] = {kFontDir, nullptr};
        wmfAPI_Options options;
        std::memset(&options, 0, sizeof options);
        options.function = SetUpDevice;
        options.fontdirs = dirs;
        const unsigned long flags =
            WMF_OPT_FUNCTION | WMF_OPT_FONTDIRS | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
        if (wmf_api_create(&api_, flags, &options) != wmf_E_None) {
            return Refused(
                FailureKind::Internal,
                UI_TEXT("failures", "the metafile cannot be drawn, because the metafile library could not start."));
        }
        if (wmf_bbuf_input(api_, &Input::Read, &Input::Seek, &Input::Tell, &input_) != wmf_E_None)
            return Damaged(UI_TEXT("failures", "its metafile header is not valid"));
        device_.clock.start();
        wmf_status_function(api_, &device_, OnStatus);
        if (wmf_scan(api_, 0, box) != wmf_E_None)
            return Error(api_->err);
        return {};
    }

    Failure Play(const Layout& layout, const wmfD_Rect& box, QImage* image) {
        QPainter painter(image);
        painter.setRenderHint(QPainter::Antialiasing);
        device_.image = image;
        device_.painter = &painter;
        device_.layout = layout;
        device_.scanned = box;
        api_->device_data = &device_;
        wmfD_Rect played = box;
        const wmf_error_t err = wmf_play(api_, 0, &played);
        api_->device_data = nullptr;
        return Error(err);
    }

private:
    // libwmf reads a record whole before it plays it: where it stopped, the last byte read is in that record.
    Failure Error(wmf_error_t err) const {
        switch (err) {
        case wmf_E_None:
            return {};
        case wmf_E_InsMem:
            return NoMemoryToDraw();
        case wmf_E_EOF:
            return Damaged(UI_TEXT("failures", "it ends before its last record"));
        case wmf_E_UserExit:
            return Damaged(UI_TEXT("failures", "it takes too long to draw"));
        default: {
            const QString record = metafile_ ? RecordAt(*metafile_, input_.at - 1) : QString();
            return record.isEmpty() ? Damaged(UI_TEXT("failures", "its records cannot be played"))
                                    : Damaged(sentences::kRecordNotPlayed, {record});
        }
        }
    }

    wmfAPI* api_ = nullptr;
    const CheckedMetafile* metafile_ = nullptr;
    Input input_;
    Device device_;
};

// Checks the file and finds its own size; for a metafile without a placeable header that takes a scan.
// The session plays `checked`, which must outlive it.
Failure Prepare(const QByteArray& data, double dpiX, double dpiY, CheckedMetafile* checked, Layout* layout,
                Session* session, wmfD_Rect* box, QSize* size) {
    Failure error = FontsMissing();
    if (!error)
        error = CheckMetafile(data, checked);
    *layout = checked->layout;
    if (!error && layout->placeable)
        error = PlaceableSize(*layout, dpiX, dpiY, size);
    if (!error)
        error = session ? session->Scan(*checked, box) : Failure();
    if (!error && !layout->placeable)
        error = ExtentSize(*layout, *box, dpiX, dpiY, size);
    return error;
}

} // namespace

Decoded InspectWmf(const QByteArray& data, double dpiX, double dpiY) {
    Decoded result;
    Layout layout;
    wmfD_Rect box{};
    QSize size;
    // A placeable header gives the size without libwmf; other metafiles must be scanned for their extent.
    CheckedMetafile checked;
    Session session;
    const bool placeable = data.size() >= 4 && Le32(reinterpret_cast<const uchar*>(data.constData())) == 0x9ac6cdd7;
    result.Refuse(Prepare(data, dpiX, dpiY, &checked, &layout, placeable ? nullptr : &session, &box, &size));
    result.info = {size, QStringLiteral("wmf")};
    return result;
}

Decoded DecodeWmf(const QByteArray& data, QSize needed, QColor background, double dpiX, double dpiY) {
    Decoded result;
    Layout layout;
    wmfD_Rect box{};
    QSize size;
    CheckedMetafile checked;
    Session session;
    result.Refuse(Prepare(data, dpiX, dpiY, &checked, &layout, &session, &box, &size));
    result.info = {size, QStringLiteral("wmf")};
    if (!result.ok())
        return result;
    QSize target = needed.isEmpty() ? size : needed;
    const double area = double(target.width()) * target.height();
    if (area > double(MaxPixels())) { // drawn smaller and stretched up, rather than not at all
        const double f = std::sqrt(double(MaxPixels()) / area);
        target = QSize(qMax(1, int(target.width() * f)), qMax(1, int(target.height() * f)));
    }
    QImage image(target, QImage::Format_RGB32);
    if (image.isNull()) {
        result.Refuse(NoMemoryToDraw());
        return result;
    }
    image.fill(background);
    result.Refuse(session.Play(layout, box, &image));
    if (!result.ok())
        return result;
    result.image = image;
    result.extent = image.size();
    return result;
}

} // namespace imaging::detail
