; SPDX-License-Identifier: MIT
; A DOS program that draws through the pc98drv driver image: it loads PC98DRV.EXE from its own
; folder, makes the hand-shake, opens graphics, draws a filled rectangle, an oval, a line and a
; line of text, and has DOSBox-X take a screenshot of the screen. docs/dos-program.md explains
; it step by step.
;
;   nasm -f bin -o DRAW.COM draw.asm
;
; Exit status: 0 when it drew, 1 when the image could not be loaded, 2 when OpenGraphics
; reported no memory.
        cpu     186                     ; push with an immediate word (80186, V30 and later)
        org     100h

; Entry numbers: the word of each in the entry table (`pc98drv entries` lists them all).
OPEN_GRAPHICS   equ     0               ; removes 10 argument bytes
CLOSE_GRAPHICS  equ     1               ; 0
SET_COLOR       equ     8               ; 2
SET_CLIP_WINDOW equ     11              ; 8
SET_ORIGIN      equ     12              ; 4
DRAW_OVAL       equ     21              ; 10
LINE            equ     28              ; 8
DRAW_C_TEXT     equ     33              ; 10
FILL_RECT       equ     44              ; 8

; driver ENTRY, WORD...: pushes the words in the order given, the first argument first (a far
; address as two words, its segment, then its offset), and calls the entry far. The entry
; removes its own arguments as it returns (RETF n): the caller removes nothing.
%macro driver 1-*
        mov     bx, %1 * 2
        call    find_entry
  %rep %0 - 1
    %rotate 1
        push    word %1
  %endrep
        call    far [entry]
%endmacro

start:
        ; A .COM program owns all free memory: move the stack into the program and give the
        ; rest back to DOS.
        mov     sp, stack_top
        mov     bx, (program_end - start + 100h + 15) / 16
        mov     ah, 4Ah                 ; resize the block at ES (the program's own)
        int     21h

        ; A block for the image. Asking for FFFFh paragraphs fails and tells the largest free
        ; block in BX; the hand-shake below gives back what the driver does not keep.
        mov     bx, 0FFFFh
        mov     ah, 48h
        int     21h
        mov     ah, 48h
        int     21h
        jc      cannot_load
        mov     [overlay], ax           ; load segment
        mov     [overlay + 2], ax       ; relocation factor: the same segment

        ; EXEC "load overlay": the image's load module into that block, its relocations
        ; applied, nothing run. DS:DX the file name, ES:BX the two words above.
        mov     dx, image_name
        mov     bx, overlay
        mov     ax, 4B03h
        int     21h
        jc      cannot_load

        ; The hand-shake: a far call to offset 0 of the image with the far address of the
        ; parameter block. Caller magic A55Bh: the driver writes the colour count, shrinks its
        ; block to the paragraphs it keeps (returned in AX) and prints its sign-on line.
        mov     word [param + 6], 0A55Bh
        mov     word [entry], 0
        mov     ax, [overlay]
        mov     [entry + 2], ax
        push    ds
        push    word param
        call    far [entry]

        ; The entries, through the table whose far address the hand-shake wrote at param + 2.
        driver  OPEN_GRAPHICS, ds, work_buffer, 1, ds, status
        cmp     byte [status], 0
        jne     no_memory
        call    set_palette
        driver  SET_CLIP_WINDOW, 0, 0, 639, 399
        driver  SET_ORIGIN, 0, 0
        driver  SET_COLOR, 12                   ; bright red
        driver  FILL_RECT, 40, 40, 279, 199
        driver  SET_COLOR, 9                    ; bright blue
        driver  DRAW_OVAL, 460, 120, 120, 80, 1 ; filled
        driver  SET_COLOR, 15                   ; white
        driver  LINE, 0, 399, 639, 240
        driver  DRAW_C_TEXT, 40, ds, hello, 40, 300

        call    screenshot
        mov     ax, 4C00h
        int     21h

cannot_load:
        mov     dx, text_cannot_load
        mov     ah, 09h
        int     21h
        mov     ax, 4C01h
        int     21h

no_memory:
        driver  CLOSE_GRAPHICS
        mov     ax, 4C02h
        int     21h

; [entry] := the far address of the entry at byte BX of the entry table.
find_entry:
        les     si, [param + 2]         ; the table's offset, then its segment
        mov     ax, [es:si + bx]
        mov     [entry], ax
        mov     [entry + 2], es
        push    ds
        pop     es
        ret

; The display's power-on colours for the 16 codes, in the analog palette (ports A8h..AEh, in
; 16-colour mode): DOSBox-X's own power-on palette orders them as a PC does (code A green, not
; red), so the screen would not show the colours `pc98drv run --png` shows.
set_palette:
        mov     si, palette
        xor     bl, bl
.code:
        mov     al, bl
        out     0A8h, al                ; the colour code
        lodsb
        out     0AAh, al                ; green, 0..15
        lodsb
        out     0ACh, al                ; red
        lodsb
        out     0AEh, al                ; blue
        inc     bl
        cmp     bl, 16
        jb      .code
        ret

; Three vertical retraces, so that the screen shows what was drawn, then DOSBox-X's
; integration device (index at port DB28h, data at DB29h, four bytes each, low byte first;
; DB2Ah resets the byte order) takes a screenshot: 1 written to register 00C54010h asks for it,
; and the register's bit 0 reads 1 until the picture is written. Elsewhere the ports answer
; nothing, and the program gives up after a second.
screenshot:
        mov     cx, 3
.frame:
        call    wait_retrace
        loop    .frame
        call    select_register
        mov     dx, 0DB29h
        mov     al, 1
        out     dx, al
        xor     al, al
        out     dx, al
        out     dx, al
        out     dx, al
        mov     cx, 60
.poll:
        call    wait_retrace
        call    select_register
        mov     dx, 0DB29h
        in      al, dx
        test    al, 1
        loopnz  .poll
        ret

select_register:
        push    cx
        mov     dx, 0DB2Ah
        out     dx, al
        mov     dx, 0DB28h
        mov     si, screenshot_register
        mov     cx, 4
.byte:
        lodsb
        out     dx, al
        loop    .byte
        pop     cx
        ret

; Until the next vertical retrace begins (GDC status port A0h, bit 5).
wait_retrace:
        push    cx
        mov     cx, 0FFFFh
.leave:
        in      al, 0A0h
        test    al, 20h
        loopnz  .leave
        mov     cx, 0FFFFh
.enter:
        in      al, 0A0h
        test    al, 20h
        loopz   .enter
        pop     cx
        ret

image_name      db      "PC98DRV.EXE", 0
text_cannot_load db     "cannot load PC98DRV.EXE", 13, 10, "$"
hello           db      "Hello from DOS", 0
screenshot_register db  10h, 40h, 0C5h, 00h
; Green, red, blue of codes 0..15: bit 0 of a code is blue, bit 1 red, bit 2 green, bit 3 bright.
palette         db      0,0,0, 0,0,7, 0,7,0, 0,7,7, 7,0,0, 7,0,7, 7,7,0, 7,7,7
                db      4,4,4, 0,0,15, 0,15,0, 0,15,15, 15,0,0, 15,0,15, 15,15,0, 15,15,15
        align   2
overlay         dw      0, 0            ; EXEC 4B03h: load segment, relocation factor
param           times 10 dw 0           ; the parameter block: driverCode, the entry table's
                                        ; offset and segment, caller magic, colour count
entry           dw      0, 0            ; the far address called
work_buffer     dw      0               ; OpenGraphics writes the work buffer's segment here
status          db      0               ; ... and 0 here, or 8 or a DOS error code
        align   2
                times 256 dw 0
stack_top:
program_end:
