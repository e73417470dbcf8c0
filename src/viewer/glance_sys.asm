; GLANCE as a DOS device driver: the image that a self-displaying SYS file starts with. Named in
; CONFIG.SYS (DEVICE=PICTURE.SYS /m:12), it shows its picture from the INIT request and then
; keeps only its header and the two entries resident. The picture behind the image is read
; from the file named on the DEVICE line; the page takes the memory above the loaded image, up
; to the end of memory that DOS 5 and later give on the INIT request (else the BIOS memory
; size).

%ifndef IMAGE_BYTES
%define IMAGE_BYTES 7312          ; the build passes glance_images.h's size
%endif
%define GLANCE_SYS

        org 0

section .text

header:
        dw 0FFFFh, 0FFFFh               ; the next driver: none
        dw 8000h                        ; a character device
        dw strategy
        dw interrupt
        db 'GLANCE$$'

requestPtr      dd 0

strategy:
        mov [cs:requestPtr], bx
        mov [cs:requestPtr + 2], es
        retf

interrupt:
        push ax
        push bx
        push cx
        push dx
        push si
        push di
        push bp
        push ds
        push es
        lds bx, [cs:requestPtr]
        cmp byte [bx + 2], 0
        jne .unknown
        call initDriver
        jmp .out
.unknown:
        mov word [bx + 3], 8103h        ; done, error: unknown command
.out:
        pop es
        pop ds
        pop bp
        pop di
        pop si
        pop dx
        pop cx
        pop bx
        pop ax
        retf

residentEnd:

; ---------------------------------------------------------------------------------------------
; INIT (DS:BX = the request): everything from here on is given back to DOS afterwards.
initDriver:
        cld
        mov [cs:dosSS], ss
        mov [cs:dosSP], sp
        mov ax, cs
        cli
        mov ss, ax
        mov sp, sysStackTop
        sti
        push ds
        push bx

        ; The end of memory DOS offers (zero before DOS 5), as a segment.
        mov ax, [bx + 14]
        mov dx, [bx + 16]
        mov cl, 4
        shr ax, cl
        add ax, dx
        jnc .top
        mov ax, 0FFFFh
.top:
        mov [cs:topSeg], ax
        les di, [bx + 18]               ; the text behind DEVICE=
        push cs
        pop ds
        xor si, si
.copy:
        mov al, [es:di]
        cmp al, 0Dh
        je .copied
        cmp al, 0Ah
        je .copied
        or al, al
        jz .copied
        mov [lineBuf + si], al
        inc di
        inc si
        cmp si, 127
        jb .copy
.copied:
        mov [lineLen], si
        push cs
        pop es

        ; The file name: the first word of the line.
        xor si, si
.blank:
        cmp si, [lineLen]
        jae .named
        mov al, [lineBuf + si]
        cmp al, ' '
        je .skip
        cmp al, 9
        jne .word
.skip:
        inc si
        jmp .blank
.word:
        xor di, di
.name:
        cmp si, [lineLen]
        jae .named
        mov al, [lineBuf + si]
        cmp al, ' '
        je .named
        cmp al, 9
        je .named
        cmp al, '/'
        je .named
        mov [nameBuf + di], al
        inc si
        inc di
        jmp .name
.named:
        mov byte [nameBuf + di], 0

        ; Memory: from the paragraph above the loaded image to the end of memory.
        mov ax, bssEnd + 15
        mov cl, 4
        shr ax, cl
        mov dx, cs
        add ax, dx
        mov [freeSeg], ax
        int 12h
        mov cl, 6
        shl ax, cl
        mov bx, [topSeg]
        or bx, bx
        jz .biosTop
        cmp bx, ax
        jae .biosTop
        mov ax, bx
.biosTop:
        mov [topSeg], ax

        call glanceMain

        pop bx
        pop ds
        mov byte [bx + 13], 0
        mov [bx + 16], cs
        cmp al, GLANCE_SHOWN
        jne .failed
        mov word [bx + 14], residentEnd
        mov word [bx + 3], 0100h        ; done
        jmp .back
.failed:
        mov word [bx + 14], 0           ; nothing stays
        mov word [bx + 3], 810Ch        ; done, error: general failure
.back:
        cli
        mov ss, [cs:dosSS]
        mov sp, [cs:dosSP]
        sti
        ret

; BX paragraphs of the memory above the image; CF set when they are not there.
allocParas:
        mov ax, [freeSeg]
        mov dx, ax
        add dx, bx
        jc .none
        cmp dx, [topSeg]
        ja .none
        mov [freeSeg], dx
        clc
        ret
.none:
        stc
        ret

%include "glance_core.inc"

section .data
dosSS           dw 0
dosSP           dw 0

section .bss
alignb 2
freeSeg         resw 1
topSeg          resw 1
sysStack        resb 1024
sysStackTop:
bssEnd:
