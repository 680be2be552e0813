; SPDX-License-Identifier: GPL-2.0-or-later
; The driver's workloads inside DOSBox-X on both images in one run: the trap image (TRAP.EXE,
; answered by the hook and the library) and the real-mode image (REAL.EXE, its own code run by
; DOSBox-X's CPU), each loaded as an overlay into a block of its own, hand-shaken and opened
; (OpenGraphics * 1 *, colour 15, the whole screen as clip window). Each round plays on the trap
; image, then on the real-mode one: a one-pixel Line LINE1 times, 1,000 random lines, a
; full-screen FillRect FILLS times, 100 filled ovals, a line of text TEXTS times; a time mark
; (the hook's PC98DRV_MARKER_TIME) after each. The random figures come from one generator,
; the same for both images. REAL_PARAGRAPHS (nasm -D) is the real-mode image's resident size.
        cpu     8086
        org     100h

%include "entries.inc"

LINE1   equ     2000
LINES   equ     1000
FILLS   equ     20
OVALS   equ     100
TEXTS   equ     100
ROUNDS  equ     5

; A driver: its file, the block it gets, the block's segment twice (the load-overlay
; parameter block), and its ParamBlock.
NAME_AT         equ     0
PARAGRAPHS_AT   equ     2
OVERLAY_AT      equ     4
PARAM_AT        equ     8       ; driverCode, entry table offset and segment, magic, colours

        mov     sp, stack_top
        mov     bx, (stack_top - $$ + 100h + 15) / 16
        mov     ah, 4Ah
        int     21h
        mov     bp, trap_driver
        call    load
        jc      fail
        mov     bp, real_driver
        call    load
        jc      fail
        call    make_tables
        call    mark
        mov     word [round], ROUNDS
.round:
        mov     bp, trap_driver
        call    workloads
        mov     bp, real_driver
        call    workloads
        dec     word [round]
        jnz     .round
        mov     ax, 4C00h
        int     21h
fail:
        mov     ax, 4C02h
        int     21h

; BP the driver: loads, hand-shakes and opens it; CF set when DOS refused.
load:
        mov     bx, [bp + PARAGRAPHS_AT]
        mov     ah, 48h
        int     21h
        jc      .done
        mov     [bp + OVERLAY_AT], ax
        mov     [bp + OVERLAY_AT + 2], ax
        mov     dx, [bp + NAME_AT]
        lea     bx, [bp + OVERLAY_AT]
        mov     ax, 4B03h
        int     21h
        push    ds
        pop     es
        jc      .done
        mov     word [bp + PARAM_AT + PC98DRV_PARAM_CALLER_MAGIC], 0A55Ah
        push    ds
        lea     ax, [bp + PARAM_AT]
        push    ax
        mov     ax, [bp + OVERLAY_AT]
        mov     [target + 2], ax
        mov     word [target], 0
        call    far [target]
        mov     al, PC98DRV_ENTRY_OPEN_GRAPHICS         ; * 1 *
        call    entry
        push    ds
        mov     ax, cell
        push    ax
        mov     ax, 1
        push    ax
        push    ds
        mov     ax, cell + 2
        push    ax
        call    far [target]
        mov     al, PC98DRV_ENTRY_SET_COLOR             ; 15
        call    entry
        mov     ax, 15
        push    ax
        call    far [target]
        mov     al, PC98DRV_ENTRY_SET_CLIP_WINDOW       ; 0 0 639 399
        call    entry
        xor     ax, ax
        push    ax
        push    ax
        mov     ax, 639
        push    ax
        mov     ax, 399
        push    ax
        call    far [target]
        clc
.done:
        ret

; AL the entry, BP the driver: [target] is the entry's far address.
entry:
        les     bx, [bp + PARAM_AT + PC98DRV_PARAM_ENTRY_TABLE]
        xor     ah, ah
        add     ax, ax
        add     bx, ax
        mov     ax, [es:bx]
        mov     [target], ax
        mov     [target + 2], es
        push    ds
        pop     es
        ret

; The workloads on driver BP, a time mark after each. The driver keeps DS, BP and SS:SP.
workloads:
        mov     al, PC98DRV_ENTRY_LINE                  ; 100 100 100 100
        call    entry
        mov     word [count], LINE1
.pixel:
        mov     ax, 100
        push    ax
        push    ax
        push    ax
        push    ax
        call    far [target]
        dec     word [count]
        jnz     .pixel
        call    mark

        mov     al, PC98DRV_ENTRY_LINE                  ; x1 y1 x2 y2 from the table
        call    entry
        mov     word [next], lines
        mov     word [count], LINES
.line:
        mov     si, [next]
        push    word [si]
        push    word [si + 2]
        push    word [si + 4]
        push    word [si + 6]
        add     word [next], 8
        call    far [target]
        dec     word [count]
        jnz     .line
        call    mark

        mov     al, PC98DRV_ENTRY_FILL_RECT             ; 0 0 639 399
        call    entry
        mov     word [count], FILLS
.fill:
        xor     ax, ax
        push    ax
        push    ax
        mov     ax, 639
        push    ax
        mov     ax, 399
        push    ax
        call    far [target]
        dec     word [count]
        jnz     .fill
        call    mark

        mov     al, PC98DRV_ENTRY_DRAW_OVAL             ; x y rx ry 1
        call    entry
        mov     word [next], ovals
        mov     word [count], OVALS
.oval:
        mov     si, [next]
        push    word [si]
        push    word [si + 2]
        push    word [si + 4]
        push    word [si + 6]
        mov     ax, 1
        push    ax
        add     word [next], 8
        call    far [target]
        dec     word [count]
        jnz     .oval
        call    mark

        mov     al, PC98DRV_ENTRY_DRAW_TEXT             ; text 0 200
        call    entry
        mov     word [count], TEXTS
.text:
        push    ds
        mov     ax, text
        push    ax
        xor     ax, ax
        push    ax
        mov     ax, 200
        push    ax
        call    far [target]
        dec     word [count]
        jnz     .text
        call    mark
        ret

; The random lines (ends anywhere on the screen) and ovals (centres on the screen, radii
; 1..50), from a 16-bit linear congruential generator.
make_tables:
        push    ds                      ; the driver keeps DS, not ES
        pop     es
        mov     di, lines
        mov     cx, LINES * 2
.point:
        mov     bx, 640
        call    random
        stosw
        mov     bx, 400
        call    random
        stosw
        loop    .point
        mov     di, ovals
        mov     cx, OVALS
.oval:
        mov     bx, 640
        call    random
        stosw
        mov     bx, 400
        call    random
        stosw
        mov     bx, 50
        call    random
        inc     ax
        stosw
        mov     bx, 50
        call    random
        inc     ax
        stosw
        loop    .oval
        ret

; AX = a random number below BX.
random:
        mov     ax, [seed]
        mov     dx, 25173
        mul     dx
        add     ax, 13849
        mov     [seed], ax
        xor     dx, dx
        div     bx
        mov     ax, dx
        ret

%include "time_mark.inc"

trap_name       db      "TRAP.EXE", 0
real_name       db      "REAL.EXE", 0
text            db      text_end - text - 1
                db      "The quick brown fox jumps over the lazy dog: a line of text, 8 x 8 each."
text_end:
        align   2
trap_driver     dw      trap_name, 1300, 0, 0
                times 12 db 0
real_driver     dw      real_name, REAL_PARAGRAPHS, 0, 0
                times 12 db 0
target          dw      0, 0
cell            dw      0, 0
round           dw      0
count           dw      0
next            dw      0
seed            dw      12345
mark_number     dw      0
lines           times LINES * 4 dw 0
ovals           times OVALS * 4 dw 0
                times 256 dw 0
stack_top:
