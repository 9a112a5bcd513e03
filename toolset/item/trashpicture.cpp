/*
 * Paints a 32 x 32 bin into an image's bitmap with plain canvas calls, loading no picture, and
 * reports the change to the image once the last line is drawn.
 */
#include "item/trashpicture.h"

#include "plat/ui/graphics.h"

void DrawTrashPicture(plat::ui::TImage* image) {
    using namespace plat::ui;
    TBitmap& picture = image->Picture().Bitmap();
    picture.SetSize(32, 32);
    picture.Fill(clBtnFace);
    TCanvas canvas(&picture);
    canvas.Pen().Color = clBlack;
    canvas.Brush().Color = clGray;
    canvas.Rectangle(8, 9, 24, 30);
    canvas.Rectangle(5, 5, 27, 9);
    canvas.Rectangle(13, 2, 19, 5);
    for (int x : {12, 16, 20}) {
        canvas.MoveTo(x, 11);
        canvas.LineTo(x, 28);
    }
    image->Picture().Changed();
}
